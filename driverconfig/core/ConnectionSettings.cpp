/*
 * Carries the form's values into the configuration tree and back. CheckAndStore finishes its
 * checks before the first write, while ReadSettings rejects nothing and replaces values out of
 * range. LoadSettings joins the two: it loads the file, fills a tree left empty with the design
 * values, and reads the tree, so the form shows what the tree holds.
 */
#include "driverconfig/core/ConnectionSettings.h"

#include "driverconfig/core/ConfigTree.h"

#include "driver/common/DriverConfig.h"
#include "driver/common/SyntaxParser.h"

#include <iterator>

namespace rostavel {
namespace {

namespace key = quandrix::configkey;

int IndexOrFirst(int value, std::size_t count)
{
    return value >= 0 && value < static_cast<int>(count) ? value : 0;
}

} // namespace

StoreResult CheckAndStore(const ConnectionSettings& settings, quandrix::StorageNode& root,
                          quandrix::SyntaxParser& parser)
{
    // Parse gives 0 on a match, so matching the blank pattern is the failure here, while the port
    // fails by not matching.
    if (parser.Parse(settings.ipNr, texts::BlankPattern) == 0)
        return {SettingsField::IpNr, texts::NoIpNr};
    std::optional<std::string> stored;
    if (settings.usePassword) {
        if (parser.Parse(settings.password, texts::BlankPattern) == 0)
            return {SettingsField::Password, texts::InvalidPassword};
        // Scrambling can fail too, so it is done before anything is stored.
        stored = quandrix::ScrambleDriverPassword(settings.password);
        if (!stored)
            return {SettingsField::Password, texts::InvalidPassword};
    }
    if (parser.Parse(settings.portNr, texts::PortPattern) != 0)
        return {SettingsField::PortNr, texts::InvalidPort};
    const long long port = parser.ResultNumber(0);

    // Each call moves its key to the end, which leaves keys unknown to the tool in front.
    SetTextValue(root, key::IpNr, settings.ipNr);
    SetIntValue(root, key::Networknr, settings.networkNr);
    SetIntValue(root, key::ConnectTimeout, settings.connectTimeout);
    SetIntValue(root, key::PortNr, port);
    SetIntValue(root, key::UsePassword, settings.usePassword ? 1 : 0);
    SetIntValue(root, key::Usernamecode, settings.userNameCode);
    if (stored)
        SetTextValue(root, key::Password, *stored);
    else
        root.DeletePath({key::Password});
    return {};
}

ConnectionSettings ReadSettings(const quandrix::StorageNode& root)
{
    ConnectionSettings settings;
    settings.ipNr = root.GetTextValue({key::IpNr}).value_or(std::string());
    settings.portNr = std::to_string(GetIntValue(root, key::PortNr));
    settings.networkNr = IndexOrFirst(GetIntValue(root, key::Networknr), std::size(texts::Networks));
    const int timeout = GetIntValue(root, key::ConnectTimeout);
    // 0 and -3 become 240, 999 becomes 255, and 17 stays.
    settings.connectTimeout = timeout <= 0 ? texts::DefaultConnectTimeout
                              : timeout > texts::MaxConnectTimeout ? texts::MaxConnectTimeout
                                                                   : timeout;
    settings.usePassword = GetIntValue(root, key::UsePassword) != 0;
    settings.userNameCode = IndexOrFirst(GetIntValue(root, key::Usernamecode), std::size(texts::UserNames));
    const std::optional<std::string> password = root.GetTextValue({key::Password});
    // A stored password that cannot be unscrambled shows as empty.
    settings.password = password ? quandrix::UnscrambleDriverPassword(*password).value_or(std::string()) : std::string();
    return settings;
}

ConnectionSettings LoadSettings(quandrix::StorageNode& root, const std::filesystem::path& path,
                                quandrix::SyntaxParser& parser, std::string* damage)
{
    LoadConfigTree(root, path, damage);
    // A file that loads but holds no keys is treated the same way. The design values pass the
    // checks, so the tree is filled.
    if (root.ChildCount() == 0)
        CheckAndStore(ConnectionSettings {}, root, parser);
    return ReadSettings(root);
}

} // namespace rostavel

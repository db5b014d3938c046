/*
 * Builds the user message by filling a fixed XML template through XPath, then serialises it once.
 * That same text is first validated and then handed to the container services, so what was checked
 * is what gets sent.
 */
#include "implementation/dtmbaselibrary/base/UserDialog.h"

#include "implementation/dtmbaselibrary/INamespaceManager.h"
#include "implementation/dtmbaselibrary/Location.h"
#include "implementation/dtmbaselibrary/XMLLoader.h"
#include "implementation/dtmbaselibrary/XMLUtilities.h"
#include "implementation/dtmbaselibrary/base/IContainerServices.h"
#include "implementation/dtmbaselibrary/base/UserDialogTexts.h"

#include <iterator>
#include <string_view>

void CUserDialog::ShowDialog(int messageType, const _bstr_t& title, const _bstr_t& message)
{
    const int typeCount = static_cast<int>(std::size(UserDialogTexts::MessageTypes));
    // Keeps the index into MessageTypes within bounds: 3 selects "messageStop", while 4 or -1
    // falls back to index 1, "messageInformation".
    const int type = messageType >= 0 && messageType < typeCount ? messageType : UserDialogTexts::InformationType;
    const msxml::XmlDocument document =
        GetXMLLoader().LoadFromString(_bstr_t(UserDialogTexts::Template), false, GetFdtCommonNamespaceManager());
    const msxml::XmlNode root = document.asNode();
    CXMLUtilities::SetNodeValueByXPath(root, _bstr_t(UserDialogTexts::TextPath), message);
    CXMLUtilities::SetNodeValueByXPath(root, _bstr_t(UserDialogTexts::TitlePath), title);
    CXMLUtilities::SetNodeValueByXPath(root, _bstr_t(UserDialogTexts::MessageTypePath),
                                       _bstr_t(UserDialogTexts::MessageTypes[type]));
    // Serialise only after all three values are set; a later change to the document would not
    // reach this text.
    const _bstr_t xml(std::u16string_view(document.xml16()));
    GetXMLLoader().Validate(
        FormatLocation(_bstr_t(UserDialogTexts::ShowDialogMethod), _bstr_t(UserDialogTexts::SourceFile), __LINE__), xml,
        true);
    containerServices->UserDialog(xml);
}

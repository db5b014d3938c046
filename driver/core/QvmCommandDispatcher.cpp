/*
 * Turns one command text into its reply or into a procedure of the session. OnMessage recognises
 * and logs the text and refuses unknown or malformed commands; Dispatch then answers from the
 * parameter tree or, once a client role is set and the arguments pass, hands the command to the
 * session. The parser is shared state: its results and path elements belong to the command
 * recognised last, and the handlers read them there instead of taking them as arguments. Replies
 * leave through SendReply, which writes them to the client and then records them in the session's
 * traffic log.
 */
#include "driver/core/QvmCommandDispatcher.h"

#include "driver/common/QvmParameterTree.h"
#include "driver/core/DiagnosticLog.h"
#include "driver/core/DriverFolders.h"
#include "driver/core/DriverTexts.h"
#include "driver/core/HeadStationTexts.h"
#include "driver/core/OfflineHeadStationSession.h"
#include "driver/core/WebPageOpener.h"

#include <cctype>
#include <string>
#include <utility>

namespace quandrix {

namespace {

// A path element never holds a blank (the name parser skips blanks), so a node stored under a name with
// blanks, such as a scanned slave's "Device Ser_Nr", is found by its name without them.
StorageNode* ChildNamedWithoutBlanks(const StorageNode& node, std::string_view element)
{
    for (std::size_t i = 0; i < node.ChildCount(); ++i) {
        StorageNode* child = node.ChildAt(i);
        // Names without a blank are skipped, as ResolvePath has already tried FindChild with the
        // element. A stored "Device Ser_Nr" is compared as "DeviceSer_Nr", and the first match
        // wins.
        if (child->GetName().find(' ') == std::string::npos)
            continue;
        std::string name = child->GetName();
        std::erase(name, ' ');
        if (StorageNode::CompareNames(&node, name, element) == 0)
            return child;
    }
    return nullptr;
}

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    return StorageNode::CompareNames(nullptr, a, b) == 0;
}

// The value of a parameter node: the name of its only child.
const std::string* ParameterValue(const StorageNode* node)
{
    // Null is accepted so that callers can pass a failed lookup straight in. A node with no child
    // or with several has no single value, and GetPrm and SetPrm answer it as unknown.
    if (!node || node->ChildCount() != 1)
        return nullptr;
    return &node->FirstChild()->GetName();
}

// "<command> (<name>=<n>, ...)" as the traffic log annotates the C2 commands.
std::string Annotated(std::string_view command, std::initializer_list<std::pair<std::string_view, std::string>> fields)
{
    std::string line(command);
    line += " (";
    bool first = true;
    for (const auto& [name, value] : fields) {
        if (!first)
            line += ", ";
        first = false;
        line += name;
        line += '=';
        line += value;
    }
    line += ')';
    return line;
}

} // namespace

QvmCommandDispatcher::QvmCommandDispatcher(std::filesystem::path configPath, MessageWriter writer,
                                           const HeadStationSessionFactory& sessionFactory)
    : configPath_(std::move(configPath)),
      writer_(std::move(writer)),
      tree_(BuildQvmParameterTree()),
      dumpFolder_(DriverStateFolder())
{
    // The factory receives *this, so it runs in the body, when the parser, the tree and the paths
    // are already built. It may also return null; the offline session then steps in, so session_
    // is set in either case and the other methods use it unchecked.
    if (sessionFactory)
        session_ = sessionFactory(*this);
    if (!session_)
        session_ = std::make_unique<OfflineHeadStationSession>(*this);
}

// session_ is declared last and therefore destroyed first, while the tree, the parser and the
// writer that it can reach through its context still exist.
QvmCommandDispatcher::~QvmCommandDispatcher() = default;

int QvmCommandDispatcher::SendReply(std::string_view text, std::string_view logText)
{
    // An empty reply sends no message and counts as success.
    if (text.empty())
        return 0;
    // A reply that could not be written is not logged, so the traffic log shows only output that
    // the writer accepted. logText changes the log line alone, never what the client receives.
    if (const int result = writer_(text); result != 0)
        return result;
    session_->LogPipeTraffic(traffic::PipeOutput, logText.empty() ? text : logText);
    return 0;
}

const DriverConfig& QvmCommandDispatcher::ReloadConfig()
{
    // Callers get a reference to the member, so what they hold changes with the next reload.
    config_ = DriverConfig::Load(configPath_);
    return config_;
}

void QvmCommandDispatcher::OnMessage(std::string_view command)
{
    const QvmCommandMatch match = RecognizeQvmCommand(parser_, command);
    // Logged before any answer is sent, so the log shows a command ahead of its reply, including
    // one that is refused below.
    LogCommand(match, command);
    if (!match.command) {
        SendReply(reply::UnknownCommand(command));
        return;
    }
    if (!match.wellFormed) {
        SendReply(reply::WrongFormat(command));
        return;
    }
    Dispatch(*match.command, command);
}

void QvmCommandDispatcher::OnIdle1()
{
    session_->OnIdle1();
}

void QvmCommandDispatcher::OnIdle2()
{
    session_->OnIdle2();
}

void QvmCommandDispatcher::LogCommand(const QvmCommandMatch& match, std::string_view command)
{
    std::string line(command);
    if (match.command) {
        const bool known = match.wellFormed;
        // The numbers of a malformed command are not read from the parser; its fields appear as
        // "unknown" instead.
        auto n = [this, known](int index) {
            return known ? std::to_string(static_cast<unsigned>(parser_.ResultNumber(index))) : std::string("unknown");
        };
        switch (match.command->id) {
        case QvmCommandId::C2Initiate:
            line = Annotated(command, {{"userref", n(0)}, {"addr", n(1)}});
            break;
        case QvmCommandId::C2ReadReq:
        case QvmCommandId::C2WriteReq: {
            // A read asks for the connection's length, and the log says so.
            std::string length = n(3);
            // Results 0 and 3 are the connection reference and the length asked for. They are
            // needed to work out the logged length, hence the test for a well-formed command.
            if (known && match.command->id == QvmCommandId::C2ReadReq)
                length = std::to_string(session_->C2ReadLength(static_cast<unsigned>(parser_.ResultNumber(0)),
                                                               static_cast<unsigned>(parser_.ResultNumber(3))));
            // "unkown" is the log's own spelling; log readers search for it.
            line = Annotated(command, {{"cref", n(0)}, {"slot", known ? n(1) : "unkown"},
                                       {"index", n(2)}, {"length", length}});
            break;
        }
        case QvmCommandId::C2Abort:
            line = Annotated(command, {{"cref", n(0)}});
            break;
        // Other commands are logged exactly as they came.
        default:
            break;
        }
    }
    session_->LogPipeTraffic(traffic::PipeInput, line);
}

void QvmCommandDispatcher::Dispatch(const QvmCommandSpec& command, std::string_view text)
{
    switch (command.id) {
    case QvmCommandId::GetQVMVersion:
        SendReply(reply::GetQVMVersionOk);
        return;
    case QvmCommandId::SetClientRole:
        SetClientRole();
        return;
    case QvmCommandId::GetPrm:
        GetPrm();
        return;
    case QvmCommandId::SetPrm:
        SetPrm();
        return;
    case QvmCommandId::CheckBusPrms:
        CheckBusPrms();
        return;
    case QvmCommandId::InitCore:
        SendReply(reply::InitCoreOk);
        return;
    case QvmCommandId::Show:
        Show();
        return;
    case QvmCommandId::DebugSavePrms:
        DebugSavePrms();
        return;
    // Leaving the switch instead of returning leads to the role check below, so a command newly
    // added to the language needs a role unless it gets its own case above.
    default:
        break;
    }
    // Everything else reaches the PROFIBUS through the head station; only a client that named its role
    // may do that.
    if (!HasClientRole()) {
        SendReply(driverreply::ClientRoleRequired(command.word));
        return;
    }
    // When this returns false the refusal has already been sent, so nothing may be answered here a
    // second time.
    if (AcceptedProcedure(command))
        session_->OnCommand(command, parser_, text);
}

bool QvmCommandDispatcher::AcceptedProcedure(const QvmCommandSpec& command)
{
    // The conversion to unsigned lets one upper limit cover both ends: a result of -1 would become
    // 4294967295 and be refused as too high.
    const auto arg = [this](int index) { return static_cast<unsigned>(parser_.ResultNumber(index)); };
    const unsigned highest = static_cast<unsigned>(qvm::MaxStationAddress);
    if (command.id == QvmCommandId::ScanSlave) {
        const unsigned address = arg(0);
        if (address > highest) {
            SendReply(reply::ScanSlaveIllegalAddress(address));
            return false;
        }
        // The old results go whatever the mode, so a refused scan leaves none behind either.
        tree_->DeletePath({prmtree::ScanResults, std::to_string(address)});
        const std::string& mode = parser_.Result(1);
        if (!EqualsNoCase(mode, qvm::ScanModeBasic) && !EqualsNoCase(mode, qvm::ScanModeAdvanced) &&
            !EqualsNoCase(mode, qvm::ScanModeTopo)) {
            SendReply(reply::ScanSlaveUnknownMode(address));
            return false;
        }
    } else if (command.id == QvmCommandId::SetSlaveAddress) {
        const unsigned oldAddress = arg(0), newAddress = arg(1), lockType = arg(2);
        if (oldAddress > highest || newAddress > highest) {
            // If both addresses are too high, the reply names the old one.
            SendReply(reply::SetSlaveAddressIllegalAddress(oldAddress > highest ? oldAddress : newAddress));
            return false;
        }
        // Only 0 and 1 pass; 2 is the first value refused.
        if (lockType > 1) {
            SendReply(reply::SetSlaveAddressIllegalLockType(lockType));
            return false;
        }
    }
    // Commands without a branch above have no argument checks here and go on to the session.
    return true;
}

void QvmCommandDispatcher::SetClientRole()
{
    const std::string& role = parser_.Result(0);
    if (EqualsNoCase(role, qvm::ClientRole)) {
        // The role is kept as the client spelled it. An invalid name does not get here, so a role
        // set earlier stays in force.
        role_ = role;
        SendReply(reply::SetClientRoleOk(role));
    } else {
        SendReply(reply::SetClientRoleInvalid(role));
    }
}

QvmCommandDispatcher::ResolvedPath QvmCommandDispatcher::ResolvePath() const
{
    ResolvedPath resolved;
    // The walk starts at the root and goes down one level per element, collecting the stored
    // names, so that a positional or differently written path still yields the real one.
    StorageNode* node = tree_.get();
    for (const std::string& element : parser_.PathElements()) {
        StorageNode* next = nullptr;
        if (!element.empty() && element.front() == '[') {
            // "[n]" selects the n-th child, counted from 0.
            std::size_t at = 1;
            std::size_t index = 0;
            bool digits = false;
            // The test against the child count ends the loop as soon as the index is too high, so
            // a long row of digits cannot overflow it. With 3 children, "[12345]" gives 1, then
            // 12, and stops there, since 12 is already beyond the last child.
            while (at < element.size() && std::isdigit(static_cast<unsigned char>(element[at])) &&
                   index <= node->ChildCount()) {
                index = index * 10 + static_cast<std::size_t>(element[at++] - '0');
                digits = true;
            }
            // Brackets that do not start with a digit select nothing, and the path counts as not
            // found.
            if (digits)
                next = node->ChildAt(index);
        } else {
            next = node->FindChild(element);
            if (!next)
                next = ChildNamedWithoutBlanks(*node, element);
        }
        // One missing element discards the whole result, including the names collected so far.
        if (!next)
            return {};
        if (!resolved.canonical.empty())
            resolved.canonical += '.';
        resolved.canonical += next->GetName();
        node = next;
    }
    // With no elements the walk would end at the root; null makes an empty path count as not
    // found.
    resolved.node = parser_.PathElements().empty() ? nullptr : node;
    return resolved;
}

void QvmCommandDispatcher::GetPrm()
{
    const ResolvedPath path = ResolvePath();
    // A hit is answered with the stored path names, a miss with the path text as the client sent
    // it.
    if (const std::string* value = ParameterValue(path.node))
        SendReply(reply::GetPrmOk(path.canonical, *value));
    else
        SendReply(reply::GetPrmUnknown(parser_.Result(0)));
}

void QvmCommandDispatcher::SetPrm()
{
    const std::string& pathText = parser_.Result(0);
    const std::string& valueText = parser_.Result(1);
    const std::vector<std::string>& elements = parser_.PathElements();
    const ResolvedPath path = ResolvePath();

    // This test must come first: a value exists only if the path resolved, which needs at least
    // one element, so front(), back() and path.node can be used below.
    if (!ParameterValue(path.node)) {
        SendReply(reply::SetPrmUnknown(pathText));
        return;
    }
    // Judged by the elements as typed: the first and the last must be given by name, so "[0]" in
    // either place is refused, while a positional element between them is allowed.
    if (!EqualsNoCase(elements.front(), prmtree::BusPrm) || !EqualsNoCase(elements.back(), prmtree::Val)) {
        SendReply(reply::SetPrmAccessDenied(pathText));
        return;
    }
    const long long value = SyntaxParser::TextToNumber(valueText);
    // Judged by the node reached, so a quoted or positional path to the baud rate is checked as well.
    if (EqualsNoCase(path.canonical, "BusPrm.Baudrate.Val") && !IsSupportedBaudRate(value)) {
        SendReply(reply::SetPrmBaudrateNotSupported(pathText));
        return;
    }
    // Min and Max are looked up beside the value node, under the same parent. A missing one leaves
    // that side unlimited, and the limits themselves are allowed: with Min 1 and Max 10, 10 is
    // stored and 11 is refused.
    if (elements.size() >= 2) {
        const StorageNode* entry = path.node->Parent();
        const std::string* min = ParameterValue(entry->FindChild(prmtree::Min));
        const std::string* max = ParameterValue(entry->FindChild(prmtree::Max));
        if ((min && value < SyntaxParser::TextToNumber(*min)) || (max && value > SyntaxParser::TextToNumber(*max))) {
            SendReply(reply::SetPrmOutOfRange(path.canonical));
            return;
        }
    }
    // Stored in decimal: the connect sequence reads the values as decimal numbers, so "0x190" must
    // reach it as 400, not as 0.
    path.node->FirstChild()->SetName(std::to_string(value));
    // The reply repeats the value as typed, so "0x190" is confirmed as "0x190" although 400 is
    // stored.
    SendReply(reply::SetPrmOk(path.canonical, valueText));
}

void QvmCommandDispatcher::CheckBusPrms()
{
    StorageNode* busPrm = tree_->FindChild(prmtree::BusPrm);
    StorageNode* tSlot = busPrm ? busPrm->FindChild("TSlot") : nullptr;
    StorageNode* minTsdr = busPrm ? busPrm->FindChild("MinTsdr") : nullptr;
    StorageNode* maxTsdr = busPrm ? busPrm->FindChild("MaxTsdr") : nullptr;
    StorageNode* tQuiet = busPrm ? busPrm->FindChild("TQuiet") : nullptr;
    // Without all four entries nothing can be compared, and the reply goes out before any Stat is
    // touched.
    if (!tSlot || !minTsdr || !maxTsdr || !tQuiet) {
        SendReply(reply::CheckBusPrmsUnexpectedError);
        return;
    }
    int failure = 0;
    const long long slot = tSlot->GetIntValue(prmtree::Val, &failure);
    const long long min = minTsdr->GetIntValue(prmtree::Val, &failure);
    const long long max = maxTsdr->GetIntValue(prmtree::Val, &failure);
    const long long quiet = tQuiet->GetIntValue(prmtree::Val, &failure);
    if (failure != 0) {
        SendReply(reply::CheckBusPrmsUnexpectedError);
        return;
    }
    // All three states are reset first, so that a finding from an earlier check does not outlive
    // corrected values.
    minTsdr->SetValue(prmtree::Stat, busprmcheck::Ok);
    maxTsdr->SetValue(prmtree::Stat, busprmcheck::Ok);
    tQuiet->SetValue(prmtree::Stat, busprmcheck::Ok);
    // Equal values pass the first two rules but fail the third. With TSlot 300, MinTsdr 11,
    // MaxTsdr 350 and TQuiet 22, MaxTsdr is marked because 350 > 300, MinTsdr stays Ok because 11
    // is not above 350, and TQuiet is marked because 22 >= 11.
    if (max > slot)
        maxTsdr->SetValue(prmtree::Stat, busprmcheck::MaxTsdrAboveTSlot);
    if (min > max)
        minTsdr->SetValue(prmtree::Stat, busprmcheck::MinTsdrAboveMaxTsdr);
    if (quiet >= min)
        tQuiet->SetValue(prmtree::Stat, busprmcheck::TQuietNotBelowMinTsdr);
    // Ok means that the check ran, not that the values fit; the client finds the verdicts in the
    // Stat nodes.
    SendReply(reply::CheckBusPrmsOk);
}

void QvmCommandDispatcher::Show()
{
    const std::string& form = parser_.Result(0);
    if (EqualsNoCase(form, qvm::FormAdvancedLiveList) || EqualsNoCase(form, qvm::FormAdvancedDiag)) {
        // Both forms lead to the same request; the form name only appears in the reply.
        RequestWebPage();
        SendReply(reply::ShowOk(form));
    } else {
        SendReply(reply::ShowUnknownForm);
    }
}

void QvmCommandDispatcher::DebugSavePrms()
{
    // The reply has no failure form, so a dump that cannot be written is told where the sender of the
    // command looks: the traffic log (the traffic viewer) and the diagnostic log (the pipe test form),
    // each just before the reply.
    const auto tell = [this](const std::string& error) {
        const std::string line = std::string(logtext::DumpNotWritten) + error;
        session_->LogPipeTraffic(traffic::Remark, line);
        DiagnosticLog().AddLine(line);
    };
    std::string error;
    // Without the folder neither file is attempted, so the failure is told once.
    if (!CreatePrivateFolder(dumpFolder_, &error)) {
        tell(error);
    } else {
        // The two files are written independently: if the tree fails, the text dump is still
        // tried, and each failure gets its own line.
        if (tree_->SaveToFile(dumpFolder_ / dumpfile::Tree, &error) != 0)
            tell(error);
        if (tree_->WriteTextDump(dumpFolder_ / dumpfile::Text, &error) != 0)
            tell(error);
    }
    SendReply(reply::DebugSavePrms);
}

} // namespace quandrix

// Messages to the user through the frame's dialog service: the frame receives a valid user-message
// document whose values are exactly what the DTM passed, whatever characters they hold.
#include "implementation/dtmbaselibrary/base/tests/BaseTestSupport.h"

#include "implementation/dtmbaselibrary/BaseException.h"
#include "implementation/dtmbaselibrary/INamespaceManager.h"
#include "implementation/dtmbaselibrary/XMLLoader.h"
#include "implementation/dtmbaselibrary/XMLUtilities.h"
#include "implementation/dtmbaselibrary/base/UserDialog.h"
#include "implementation/dtmbaselibrary/base/UserDialogTexts.h"

namespace basetest {
namespace {

// Each test shows a dialog through CUserDialog and then asks LastDialog for the text that reached
// the frame's call log. LastDialog checks that text and hands it back parsed, so that Value can
// read single attributes by XPath.
class UserDialogTest : public InitializedDtmTest {
protected:
    void SetUp() override
    {
        InitializedDtmTest::SetUp();
        frame = MakeFrame(dtm);
        // Both directories are registered before the check below. Without an enforced schema, the
        // validity expectation in LastDialog would prove nothing.
        GetXMLLoader().AddSchemaDirectory(_bstr_t(ZX_DOCUMENT_SCHEMAS), true);
        GetXMLLoader().AddSchemaDirectory(_bstr_t(ZX_BASE_FIXTURES "/../schemas"), true);
        // The schema is enforced: the template's empty message type is no message type.
        ASSERT_FALSE(GetXMLLoader().IsValid(_bstr_t(), _bstr_t(UserDialogTexts::Template), true));
    }

    // The document of the frame's last dialog, loaded; the raw text in `raw`.
    msxml::XmlDocument LastDialog(std::string& raw)
    {
        const auto dialogs = frame->log().callsOf("IFdtDialog::UserDialog");
        EXPECT_FALSE(dialogs.empty());
        // EXPECT_FALSE records a failure but does not leave the method, so this test keeps back()
        // off an empty list. The null document then stops the caller at its ASSERT_TRUE.
        if (dialogs.empty())
            return msxml::XmlDocument(nullptr);
        EXPECT_EQ(dialogs.back().arguments.at(0), "System/Tag");
        raw = dialogs.back().arguments.at(1);
        EXPECT_TRUE(GetXMLLoader().IsValid(_bstr_t(), _bstr_t::fromUtf8(raw), true)) << raw;
        return GetXMLLoader().LoadFromString(_bstr_t::fromUtf8(raw), false, GetFdtCommonNamespaceManager());
    }
    static std::string Value(const msxml::XmlDocument& document, const char* path)
    {
        return CXMLUtilities::GetNodeValue(document.asNode(), _bstr_t(path), true).toUtf8();
    }

    fdtframe::Frame* frame = nullptr;
};

TEST_F(UserDialogTest, TitleAndTextAreCarriedAsAttributeValues)
{
    CUserDialog dialog(&dtm);
    const std::string title = "Bus & Co's \"parameters\"";
    // Pasted into the template unescaped, this text would end a quoted value, add a second
    // TextLine element and turn "&amp;" into "&".
    const std::string text = "x' or '1'='1 <TextLine/> &amp;";
    dialog.ShowDialog(3, _bstr_t::fromUtf8(title), _bstr_t::fromUtf8(text));
    std::string raw;
    const msxml::XmlDocument document = LastDialog(raw);
    ASSERT_TRUE(document);
    EXPECT_EQ(Value(document, "//FDTUserMessage/@title"), title);
    EXPECT_EQ(Value(document, "//TextLine/@fdt:string"), text);
    EXPECT_EQ(Value(document, "//FDTUserMessage/@messageType"), "messageStop");
    EXPECT_EQ(Value(document, "//FDTUserMessage/@messageButtons"), "buttonsOk");
    EXPECT_EQ(Value(document, "//FDTUserMessage/@messageDefault"), "buttonOk");
    // One node means that the "<TextLine/>" inside the text stayed characters and did not become
    // an element.
    EXPECT_EQ(document.selectNodes("//TextLine").length(), 1u);
    // The parsed values cannot show how the ampersand was written, so the raw text is searched:
    // "Bus & Co" has to appear as "Bus &amp; Co".
    EXPECT_NE(raw.find("Bus &amp; Co"), std::string::npos) << raw;
    EXPECT_EQ(raw.find("& Co"), std::string::npos) << raw;
}

TEST_F(UserDialogTest, MessageTypesAndAnEmptyText)
{
    struct Case {
        int type;
        const char* text;
    };
    // Types 0 to 3 each have their own message type, while 5 and -1 stand for values outside that
    // range and fall back to messageInformation, the same as type 1.
    for (const Case& c : {Case{0, "messageExclamation"}, Case{1, "messageInformation"}, Case{2, "messageQuestion"},
                          Case{3, "messageStop"}, Case{5, "messageInformation"}, Case{-1, "messageInformation"}}) {
        // The cases share the same expectations, so the trace tells which type failed.
        SCOPED_TRACE(c.type);
        CUserDialog(&dtm).ShowDialog(c.type, _bstr_t(u"Title"), _bstr_t());
        std::string raw;
        const msxml::XmlDocument document = LastDialog(raw);
        ASSERT_TRUE(document);
        EXPECT_EQ(Value(document, "//FDTUserMessage/@messageType"), c.text);
        EXPECT_EQ(Value(document, "//TextLine/@fdt:string"), "");
    }
}

} // namespace
} // namespace basetest

/*
 * Checks that a translator replaces attribute values of the form {key} with texts from the
 * language table. Each test parses a small document, runs CTranslator over it and reads the
 * changed attributes back from the same document, since translation works in place. The first test
 * installs its own table for its duration; the second needs none, as its document has no
 * attributes and its null node is refused.
 */
#include "implementation/dtmbaselibrary/Translator.h"

#include "implementation/dtmbaselibrary/BaseException.h"
#include "implementation/dtmbaselibrary/FrameworkErrors.h"
#include "implementation/dtmbaselibrary/LanguageSupportImpl.h"
#include "platform/msxml/XmlDocument.h"

#include <gtest/gtest.h>

namespace {

// A language table of its own in place of the process-wide one.
class ScopedLanguageTable {
public:
    // The replaced table is kept so that the destructor can put it back. The destructor body runs
    // before the members are destroyed, so the table is uninstalled while it still exists.
    ScopedLanguageTable() { previous_ = ReplaceLanguageSupport(&table); }
    ~ScopedLanguageTable() { ReplaceLanguageSupport(previous_); }
    CLanguageSupportImpl table;

private:
    CLanguageSupport* previous_ = nullptr;
};

} // namespace

TEST(CTranslatorTest, ReplacesKeysInBracesInEveryAttribute)
{
    ScopedLanguageTable languages;
    languages.table.SetText("dtmFunctions", "DTM functions");
    languages.table.SetText("", "empty key");
    languages.table.SetText("{x}", "braced key");
    // A text that itself looks like a key: the result must stay {dtmFunctions}, which shows that a
    // replacement is not looked up again.
    languages.table.SetText("loop", "{dtmFunctions}");

    msxml::XmlDocument document;
    ASSERT_TRUE(document.loadXml(
        "<FDT xmlns='urn:fdt' xmlns:fdt='urn:fdt-types'>"
        "<Functions label='{dtmFunctions}' missing='{noSuchKey}' empty='{}' one='{' blankBefore=' {dtmFunctions}'"
        " after='{dtmFunctions}.' braced='{{x}}' plain='text' loop='{loop}'>"
        "<Function fdt:label='{dtmFunctions}'><Deeper name='{dtmFunctions}'/></Function>"
        "</Functions></FDT>"));
    CTranslator translator;
    // The call is given the inner Function element, yet the attributes of its parent are expected
    // to change too, so the translation is not confined to the subtree of the node passed.
    translator.TranslateAttributeValues(document.documentElement().firstChild().firstChild());

    const msxml::XmlNode functions = document.documentElement().firstChild();
    // Only a value that starts with { and ends with } counts as a key, so a leading blank or a
    // trailing dot leaves it alone, and so does a single {. One pair of braces is taken off: {{x}}
    // looks up {x}. An unknown key yields ## and the key.
    const std::pair<const char*, const char*> expected[] = {
        {"label", "DTM functions"}, {"missing", "##noSuchKey"}, {"empty", "empty key"},
        {"one", "{"},               {"blankBefore", " {dtmFunctions}"}, {"after", "{dtmFunctions}."},
        {"braced", "braced key"},   {"plain", "text"},              {"loop", "{dtmFunctions}"},
    };
    for (const auto& [name, value] : expected)
        EXPECT_EQ(functions.getAttribute(name).value_or("<absent>"), value) << name;
    EXPECT_EQ(functions.firstChild().getAttribute("fdt:label").value_or(""), "DTM functions");
    EXPECT_EQ(functions.firstChild().firstChild().getAttribute("name").value_or(""), "DTM functions");
    // Namespace declarations are no attributes to translate.
    EXPECT_EQ(document.documentElement().getAttribute("xmlns").value_or(""), "urn:fdt");
}

TEST(CTranslatorTest, LeavesADocumentWithoutAttributesAndRefusesANullNode)
{
    msxml::XmlDocument document;
    ASSERT_TRUE(document.loadXml("<a><b>{text}</b></a>"));
    CTranslator translator;
    translator.TranslateAttributeValues(document.asNode());
    // Braces in element text stay, as only attributes are translated.
    EXPECT_EQ(document.xml(), "<a><b>{text}</b></a>\r\n");

    try {
        translator.TranslateAttributeValues(msxml::XmlNode());
        FAIL() << "a null node was accepted";
    } catch (const CBaseException& raised) {
        EXPECT_EQ(raised.GetErrorId(), FrameworkError::InvalidFunctionArgument);
        EXPECT_NE(raised.GetLocation().toUtf8().find("CTranslator::TranslateAttributeValues (Translator:"),
                  std::string::npos);
    }
}

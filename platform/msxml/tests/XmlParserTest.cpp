/*
 * Feeds text, UTF-16 strings and files to XmlDocument and checks both outcomes of a load: the tree
 * it builds and the error it leaves in parseError(). Malformed inputs stand in one table that a
 * single loop runs, with a fresh document per row, while the other tests build their input in
 * place. The test of outside resources swaps libxml2's process-wide entity loader for a counting
 * one and puts the old one back on scope exit. The last test works on a thread of its own, because
 * the parser context it loads with names belongs to a thread.
 */
#include "platform/msxml/XmlConstants.h"
#include "platform/msxml/XmlDocument.h"

#include "tools/testsupport/TempDir.h"

#include <gtest/gtest.h>
#include <libxml/parserInternals.h>

#include <atomic>
#include <string>
#include <thread>

using namespace msxml;

namespace {

// Optional expectations have neutral values: line -1 and a null srcText skip their checks, and an
// empty reasonPart is found at position 0 of whatever reason is given, so such a row still demands
// a reason that is not empty.
struct ErrorCase {
    const char* text;
    int32_t code;
    long line;
    const char* srcText;
    const char* reasonPart;
};

const ErrorCase kErrors[] = {
    {"", kParseMissingRoot, -1, nullptr, "top level element"},
    {"  \r\n ", kParseMissingRoot, -1, nullptr, "top level element"},
    {"<?xml version='1.0'?>\n<!-- only a comment -->", kParseMissingRoot, 2, "<!-- only a comment -->", "top level element"},
    {"<a>\n  <b>\n</a>", kParseEndTagMismatch, 3, "</a>", "mismatch"},
    {"<a>\n<b/>", kParseUnexpectedEnd, 2, "<b/>", ""},
    {"<a x='1' x='2'/>", kParseDuplicateAttribute, 1, "<a x='1' x='2'/>", "x"},
    {"<a>&nothing;</a>", kParseEntity, 1, "<a>&nothing;</a>", "nothing"},
    {"<a><b></a></b>", kParseEndTagMismatch, 1, "<a><b></a></b>", ""},
    {"<a>\n<1b/></a>", kParseSyntax, 2, "<1b/></a>", ""},
    {"<a/><b/>", kParseSyntax, 1, "<a/><b/>", ""},
};

// Records every attempt of libxml2 to open an outside resource.
std::atomic<int> externalLoads{0};
xmlParserInput* recordingLoader(const char*, const char*, xmlParserCtxt*) {
    ++externalLoads;
    return nullptr;
}

class ExternalLoadGuard {
public:
    // previous_ is initialized before the body runs, so the old loader is saved before it is
    // replaced. The counter restarts at 0 whatever an earlier guard left in it.
    ExternalLoadGuard() : previous_(xmlGetExternalEntityLoader()) {
        externalLoads = 0;
        xmlSetExternalEntityLoader(recordingLoader);
    }
    ~ExternalLoadGuard() { xmlSetExternalEntityLoader(previous_); }

private:
    xmlExternalEntityLoader previous_;
};

} // namespace

TEST(XmlParserTest, ParseErrorsGiveCodeReasonLineAndSourceText) {
    for (const auto& c : kErrors) {
        SCOPED_TRACE(c.text);
        XmlDocument doc;
        EXPECT_FALSE(doc.loadXml(c.text));
        const XmlParseError& e = doc.parseError();
        EXPECT_EQ(e.errorCode, c.code);
        if (c.line >= 0) {
            EXPECT_EQ(e.line, c.line);
        }
        if (c.srcText) {
            EXPECT_EQ(e.srcText, c.srcText);
        }
        EXPECT_NE(e.reason.find(c.reasonPart), std::string::npos) << e.reason;
        EXPECT_FALSE(e.reason.empty());
        // A failed load leaves an empty document.
        EXPECT_FALSE(doc.documentElement());
        EXPECT_EQ(doc.xml(), "");
    }
}

TEST(XmlParserTest, PositionsCountCharactersOfTheFailingLine) {
    XmlDocument doc;
    EXPECT_FALSE(doc.loadXml("<r>\n<\xC3\xA4 x='1' x='2'/></r>"));
    EXPECT_EQ(doc.parseError().line, 2);
    // Positions in a line count from 1, hence the minus 1 below: if linepos were 10, filepos would
    // be 4 + 10 - 1 = 13.
    EXPECT_GT(doc.parseError().linepos, 0);
    // filepos counts the characters before the line (4) plus those before the position.
    EXPECT_EQ(doc.parseError().filepos, 4 + doc.parseError().linepos - 1);
    ASSERT_TRUE(doc.loadXml("<a/>"));
    EXPECT_FALSE(doc.parseError().failed());
}

TEST(XmlParserTest, DeclaredEncodingOfTextIsIgnored) {
    XmlDocument doc;
    ASSERT_TRUE(doc.loadXml("<?xml version='1.0' encoding='UTF-16' ?>\t\t <FDT title='\xC3\xBC'/>")) << doc.parseError().reason;
    EXPECT_EQ(doc.documentElement().getAttribute("title"), "\xC3\xBC");
    // The euro sign does not exist in ISO-8859-1, so it comes through only if the declaration is
    // passed over and the UTF-16 units are read as they are.
    ASSERT_TRUE(doc.loadXml16(u"<?xml version='1.0' encoding='ISO-8859-1'?><a>\u00FC\u20AC</a>"));
    EXPECT_EQ(doc.documentElement().text16(), u"\u00FC\u20AC");
}

TEST(XmlParserTest, FilesAreDecodedByTheirOwnEncoding) {
    // Text parsed on this thread first: its parser must not go on ignoring declared encodings.
    XmlDocument text;
    ASSERT_TRUE(text.loadXml("<?xml version='1.0' encoding='UTF-16'?><a/>"));
    testsupport::TempDir dir;
    // A little-endian byte order mark, then two bytes per character, low byte first: 0xFC becomes
    // FC 00, which is U+00FC. Adding a zero byte is enough because the characters used here lie
    // below U+0100.
    std::string utf16("\xFF\xFE");
    for (char c : std::string("<a>\xFC</a>")) {
        utf16 += c;
        utf16 += '\0';
    }
    const std::string latin1 = "<?xml version='1.0' encoding='ISO-8859-1'?><a>\xFC</a>";
    for (const auto& bytes : {utf16, latin1}) {
        const auto path = dir.write("doc.xml", bytes);
        XmlDocument doc;
        ASSERT_TRUE(doc.load(path)) << doc.parseError().reason;
        EXPECT_EQ(doc.documentElement().text(), "\xC3\xBC");
    }
    XmlDocument missing;
    EXPECT_FALSE(missing.load(dir / "missing.xml"));
    EXPECT_EQ(missing.parseError().errorCode, kParseResourceNotFound);
    EXPECT_EQ(missing.parseError().url, (dir / "missing.xml").string());
}

TEST(XmlParserTest, WhitespaceOnlyTextIsDroppedUnlessPreserved) {
    const char* text = "<a>\n  <b> x </b>\n  <c xml:space='preserve'>  </c>\n</a>";
    XmlDocument doc;
    ASSERT_TRUE(doc.loadXml(text));
    EXPECT_EQ(doc.documentElement().childNodes().length(), 2u);
    EXPECT_EQ(doc.selectSingleNode("//b").text(), " x ");
    EXPECT_EQ(doc.selectSingleNode("//c").text(), "  ");
    doc.setPreserveWhiteSpace(true);
    ASSERT_TRUE(doc.loadXml(text));
    // The three runs of whitespace around b and c now count as well: text, b, text, c, text.
    EXPECT_EQ(doc.documentElement().childNodes().length(), 5u);
}

TEST(XmlParserTest, InternalEntitiesAreExpanded) {
    XmlDocument doc;
    ASSERT_TRUE(doc.loadXml("<!DOCTYPE a [<!ENTITY e 'x&amp;y'><!ENTITY m '<b>&e;</b>'>]><a t='&e;'>&e;&m;</a>"))
        << doc.parseError().reason;
    XmlNode a = doc.documentElement();
    // The amp reference inside e is resolved when e is used, which gives x&y. The entity m brings
    // in e once more inside a real b element, which doubles the text below.
    EXPECT_EQ(a.getAttribute("t"), "x&y");
    EXPECT_EQ(a.text(), "x&yx&y");
    EXPECT_TRUE(doc.selectSingleNode("/a/b"));
}

TEST(XmlParserTest, NestedEntityBombFailsCleanly) {
    std::string bomb = "<!DOCTYPE lolz [<!ENTITY lol 'lol'>";
    bomb += "<!ENTITY lol1 '&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;'>";
    // Each level holds ten references to the one before, so lol9 stands for 10^9 copies of lol,
    // about 3 billion characters. It must fail in content and in an attribute alike.
    for (int i = 2; i <= 9; ++i) {
        const std::string prev = "&lol" + std::to_string(i - 1) + ";";
        bomb += "<!ENTITY lol" + std::to_string(i) + " '";
        for (int k = 0; k < 10; ++k) bomb += prev;
        bomb += "'>";
    }
    bomb += "]>";
    for (const std::string& body : {std::string("<lolz>&lol9;</lolz>"), std::string("<lolz a='&lol9;'/>")}) {
        XmlDocument doc;
        EXPECT_FALSE(doc.loadXml(bomb + body));
        EXPECT_EQ(doc.parseError().errorCode, kParseEntity) << doc.parseError().reason;
    }
}

TEST(XmlParserTest, ExternalEntitiesAndDtdsAreNeverRead) {
    testsupport::TempDir dir;
    const auto secret = dir.write("secret.txt", "TOP-SECRET");
    const std::string uri = "file://" + secret.string();
    ExternalLoadGuard guard;

    XmlDocument doc;
    EXPECT_FALSE(doc.loadXml("<!DOCTYPE a [<!ENTITY x SYSTEM '" + uri + "'>]><a>&x;</a>"));
    EXPECT_EQ(doc.parseError().errorCode, kParseEntity);
    EXPECT_EQ(doc.parseError().reason.find("TOP-SECRET"), std::string::npos);
    EXPECT_FALSE(doc.loadXml("<!DOCTYPE a [<!ENTITY x SYSTEM '" + uri + "'>]><a v='&x;'/>"));

    // An external DTD or parameter entity is neither fetched nor an error.
    EXPECT_TRUE(doc.loadXml("<!DOCTYPE a SYSTEM 'http://192.0.2.1/a.dtd'><a/>")) << doc.parseError().reason;
    EXPECT_TRUE(doc.loadXml("<!DOCTYPE a [<!ENTITY % p SYSTEM '" + uri + "'> %p;]><a/>")) << doc.parseError().reason;
    EXPECT_EQ(doc.xml().find("TOP-SECRET"), std::string::npos);
    doc.setResolveExternals(true);
    EXPECT_FALSE(doc.loadXml("<!DOCTYPE a [<!ENTITY x SYSTEM '" + uri + "'>]><a>&x;</a>"));
    EXPECT_EQ(externalLoads.load(), 0);
}

TEST(XmlParserTest, AThreadParsesOnAfterManyDistinctNames) {
    // Small documents share the thread's parser context, whose dictionary takes every new name:
    // these documents bring about 27 MB of names. libxml2 refuses a new name once its dictionary
    // needs more room while holding more than its limit (10 MB), here after about 23 MB.
    const std::string padding(80, 'x');
    std::string firstFailure;
    std::thread parser([&] {
        for (int document = 0; document < 16000 && firstFailure.empty(); ++document) {
            std::string text = "<r>";
            for (int element = 0; element < 18; ++element) {
                text += "<n" + std::to_string(document) + "_" + std::to_string(element) + padding + " a" +
                        std::to_string(document) + "='1'/>";
            }
            text += "</r>";
            // The longest text, with a five-digit document number, has 10 elements of 102 and 8 of
            // 103 characters plus 7 for the root: 1851, which stays below the bound.
            ASSERT_LT(text.size(), 2048u) << "a document the thread's context parses";
            XmlDocument doc;
            if (!doc.loadXml(text) || !doc.selectSingleNode("/r/n" + std::to_string(document) + "_17" + padding))
                firstFailure = "document " + std::to_string(document) + ": " + doc.parseError().reason;
        }
    });
    // firstFailure is written on the other thread without a lock; joining first makes it readable
    // here.
    parser.join();
    EXPECT_EQ(firstFailure, "");
}

/*
 * Checks loading and validating XML against a cache of schemas collected from directories. A test
 * usually fills the loader's cache first, then loads or validates a text and looks at three
 * results: the exception raised, the last error text the loader keeps, and the entries in the
 * recording log. Order matters, because a validating load made before the cache exists only parses
 * and warns, and a later schema operation clears the kept error text. The last test covers the
 * namespace managers, whose declarations a document receives as its selection namespaces.
 */
#include "implementation/dtmbaselibrary/BaseException.h"
#include "implementation/dtmbaselibrary/tests/RaisedException.h"
#include "implementation/dtmbaselibrary/FdtCommonNamespaceManager.h"
#include "implementation/dtmbaselibrary/FrameworkErrors.h"
#include "implementation/dtmbaselibrary/NamespaceManager.h"
#include "implementation/dtmbaselibrary/XMLLoaderImpl.h"
#include "implementation/dtmbaselibrary/XMLUtilities.h"
#include "implementation/dtmbaselibrary/tests/RecordingLogger.h"
#include "implementation/dtmbaselibrary/tests/XmlTestFixtures.h"

#include "platform/com/ComError.h"
#include "platform/com/HResults.h"
#include "tools/testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

using xmltest::kNonConformingParameterDocument;
using xmltest::kParameterDocument;
using xmltest::kUserInformationDocument;
using xmltest::SchemaDirectory;

// Gives an empty list when the loader has no cache. Sorting keeps the expectations independent of
// the order in which the directory was read.
std::vector<std::string> cachedNamespaces(CXMLLoaderImpl& loader)
{
    std::vector<std::string> namespaces;
    const auto cache = loader.GetSchemaCache();
    for (std::size_t i = 0; cache && i < cache->length(); ++i)
        namespaces.push_back(cache->namespaceURI(i));
    std::sort(namespaces.begin(), namespaces.end());
    return namespaces;
}

// compare clamps the length to the text, so a text shorter than the head gives false instead of
// throwing. The tests use it to check the method name in a location without fixing what follows
// the bracket.
bool startsWith(const std::u16string& text, std::u16string_view head)
{
    return text.compare(0, head.size(), head) == 0;
}

class XMLLoaderImplTest : public ::testing::Test {
protected:
    // Expects new schemas to be added, so it can be used once for each filled cache: a second call
    // on the same loader would get false and fail.
    void AddFixtureSchemas() { ASSERT_TRUE(loader.AddSchemaDirectory(_bstr_t(SchemaDirectory().c_str()), true)); }

    // Declared before the loader, so the log exists before the loader is built and is destroyed
    // after it.
    dtmtest::RecordingLogger log;
    CXMLLoaderImpl loader;
};

TEST_F(XMLLoaderImplTest, SchemaDirectoryWithRecursionFindsExactlyTheFixtureSchemas)
{
    AddFixtureSchemas();
    EXPECT_EQ(cachedNamespaces(loader),
              (std::vector<std::string>{"x-schema:DTMParameterSchema.xml", "x-schema:FDTDataTypesSchema.xml",
                                        "x-schema:FDTUserInformationSchema.xml"}));
    // Adding the same directory again adds nothing.
    EXPECT_FALSE(loader.AddSchemaDirectory(_bstr_t(SchemaDirectory().c_str()), true));
    EXPECT_TRUE(log.entries.empty());
}

TEST_F(XMLLoaderImplTest, SchemaDirectoryWithoutRecursionLeavesSubdirectoriesOut)
{
    ASSERT_TRUE(loader.AddSchemaDirectory(_bstr_t(SchemaDirectory().c_str()), false));
    // The user information schema is absent because it lies in a subdirectory, which the recursive
    // test above does reach.
    EXPECT_EQ(cachedNamespaces(loader),
              (std::vector<std::string>{"x-schema:DTMParameterSchema.xml", "x-schema:FDTDataTypesSchema.xml"}));
}

TEST_F(XMLLoaderImplTest, SchemaFilesAreChosenByExtensionInAnyCaseAndDotNamesAreSkipped)
{
    testsupport::TempDir dir;
    const std::string schema = "<Schema xmlns='urn:schemas-microsoft-com:xml-data'/>";
    dir.write("Lower.xml", schema);
    dir.write("UPPER.XML", schema);
    dir.write("Other.xsd", schema);
    dir.write("Other.xml.bak", schema);
    dir.write(".Dotted.xml", schema);
    dir.write(".hidden/Inside.xml", schema);

    // Recursion is on, so .hidden/Inside.xml is left out because of the dot in its directory name
    // and not because of its depth. Other.xml.bak fails since only the last extension counts.
    const auto files = CXMLLoaderImpl::CollectSchemaFiles(dir.path(), true);
    std::vector<std::string> names;
    for (const auto& file : files)
        names.push_back(file.filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Lower.xml", "UPPER.XML"}));

    ASSERT_TRUE(loader.AddSchemaDirectory(_bstr_t(dir.path().c_str()), true));
    // The namespace is x-schema: plus the file name with its case kept, so UPPER.XML must be asked
    // for in capitals.
    EXPECT_EQ(cachedNamespaces(loader), (std::vector<std::string>{"x-schema:Lower.xml", "x-schema:UPPER.XML"}));
}

TEST_F(XMLLoaderImplTest, DirectoryLinkCycleIsListedOnce)
{
    testsupport::TempDir dir;
    dir.write("a/Schema.xml", "<Schema xmlns='urn:schemas-microsoft-com:xml-data'/>");
    // The link leads back to the top directory, so a/loop/a/Schema.xml names the same file again.
    // A walk that followed it without remembering visited directories would list the schema more
    // than once or not end.
    std::filesystem::create_directory_symlink(dir.path(), dir.path() / "a" / "loop");
    EXPECT_EQ(CXMLLoaderImpl::CollectSchemaFiles(dir.path(), true).size(), 1u);
}

TEST_F(XMLLoaderImplTest, BrokenSchemaFileIsLoggedAndSkipped)
{
    testsupport::TempDir dir;
    dir.write("Good.xml", "<Schema xmlns='urn:schemas-microsoft-com:xml-data'/>");
    const auto broken = dir.write("Broken.xml", "<Schema xmlns='urn:schemas-microsoft-com:xml-data'><ElementType");

    // The result is true as soon as one file was added. The broken file comes first in the list,
    // which shows that its failure does not stop the ones after it.
    EXPECT_TRUE(loader.AddSchema(_bstr_t(dir.path().c_str()), {_bstr_t("Broken.xml"), _bstr_t("Good.xml")}));
    EXPECT_EQ(cachedNamespaces(loader), (std::vector<std::string>{"x-schema:Good.xml"}));

    // One broken file leaves two entries: the caught exception with its details, then a direct
    // entry holding the full path of the file.
    ASSERT_EQ(log.entries.size(), 2u);
    EXPECT_EQ(log.entries[0].level, LOG_LEVEL_ERROR);
    EXPECT_TRUE(startsWith(log.entries[0].location, u"CXMLLoaderImpl::AddSchema ("));
    EXPECT_EQ(log.entries[0].text, u"Caught COM wrapper exception");
    EXPECT_NE(log.entries[0].details.find(u"Broken.xml"), std::u16string::npos);
    EXPECT_EQ(log.entries[1].kind, LOG_KIND_DIRECT);
    EXPECT_EQ(log.entries[1].text, _bstr_t::fromUtf8(broken.string()).str());

    // Only broken files left: nothing is added.
    EXPECT_FALSE(loader.AddSchema(_bstr_t(dir.path().c_str()), {_bstr_t("Broken.xml"), _bstr_t("Missing.xml")}));
}

// The overload for a single file does not create the cache, unlike the directory call, and reports
// its absence as a COM error rather than a CBaseException.
TEST_F(XMLLoaderImplTest, SingleSchemaNeedsTheCache)
{
    try {
        loader.AddSchema(_bstr_t((SchemaDirectory() / "FDTDataTypesSchema.xml").c_str()));
        FAIL() << "no COM error";
    } catch (const _com_error& e) {
        EXPECT_EQ(e.Error(), E_POINTER);
    }
}

TEST_F(XMLLoaderImplTest, ConformingDocumentLoadsWithValidation)
{
    AddFixtureSchemas();
    const msxml::XmlDocument document =
        loader.LoadFromString(_bstr_t(kParameterDocument), true, GetFdtCommonNamespaceManager());
    EXPECT_EQ(CXMLUtilities::GetNodeValue(document.asNode(), _bstr_t("//MasterSlaveBus/@busAddress"), true),
              _bstr_t("5"));
    EXPECT_TRUE(log.entries.empty());

    // The same from a file.
    testsupport::TempDir dir;
    const auto file = dir.write("parameters.xml", kParameterDocument);
    // Uses the null namespace manager, as validation does not depend on the prefixes set for
    // selecting nodes.
    EXPECT_NO_THROW(loader.LoadFromFile(_bstr_t(file.c_str()), true, GetNullNamespaceManager()));
}

TEST_F(XMLLoaderImplTest, NonConformingDocumentRaises526WithTheParseReport)
{
    AddFixtureSchemas();
    const CBaseException e = Raised(
        [&] { loader.LoadFromString(_bstr_t(kNonConformingParameterDocument), true, GetNullNamespaceManager()); });
    EXPECT_EQ(e.GetErrorId(), FrameworkError::InvalidXmlFormat);
    EXPECT_EQ(e.GetDescription(), _bstr_t("Invalid XML format"));
    EXPECT_TRUE(startsWith(e.GetLocation().str(), u"CXMLLoaderImpl::LoadFromString ("));
    const std::string report = e.GetMessage().toUtf8();
    EXPECT_EQ(report.rfind("Error #: c00ce014\n Line #: 5\n LinePos #: ", 0), 0u) << report;
    EXPECT_NE(report.find("\n Position in File #: "), std::string::npos);
    EXPECT_NE(report.find("\n Reason in File #: "), std::string::npos);
    EXPECT_NE(report.find("busCategory"), std::string::npos) << report;
    EXPECT_NE(report.find("\n Source Text #: "), std::string::npos);
    // A text loaded from memory has no address, so the report leaves that line out; the file test
    // below expects it.
    EXPECT_EQ(report.find("Document URL"), std::string::npos);
    // The loader keeps the same report it put into the exception, until a later operation replaces
    // or clears it.
    EXPECT_EQ(loader.GetLastErrorText(), e.GetMessage());

    // A schema operation forgets the report.
    loader.AddSchemaDirectory(_bstr_t(SchemaDirectory().c_str()), true);
    // The directory was already in the cache, so this call adds no schema, yet it still clears the
    // text.
    EXPECT_EQ(loader.GetLastErrorText(), _bstr_t());
}

TEST_F(XMLLoaderImplTest, ParseReportOfABrokenFileNamesTheFile)
{
    testsupport::TempDir dir;
    const auto file = dir.write("broken.xml", "<FDT>\n  <a>\n</FDT>");
    const CBaseException e =
        Raised([&] { loader.LoadFromFile(_bstr_t(file.c_str()), false, GetNullNamespaceManager()); });
    EXPECT_EQ(e.GetErrorId(), FrameworkError::InvalidXmlFormat);
    EXPECT_TRUE(startsWith(e.GetLocation().str(), u"CXMLLoaderImpl::LoadFromFile ("));
    const std::string report = e.GetMessage().toUtf8();
    EXPECT_EQ(report.rfind("Error #: c00ce56d\n Line #: 3\n LinePos #: ", 0), 0u) << report;
    EXPECT_NE(report.find("\n Document URL #: " + file.string()), std::string::npos) << report;
}

TEST_F(XMLLoaderImplTest, UnclosedElementRaises526AndAnEmptyElementLoads)
{
    EXPECT_NO_THROW(loader.LoadFromString(_bstr_t("<empty/>"), false, GetNullNamespaceManager()));
    const CBaseException e =
        Raised([&] { loader.LoadFromString(_bstr_t("<open>"), false, GetNullNamespaceManager()); });
    EXPECT_EQ(e.GetErrorId(), FrameworkError::InvalidXmlFormat);
    const std::string report = e.GetMessage().toUtf8();
    EXPECT_EQ(report.rfind("Error #: ", 0), 0u);
    // Only the start of the report and the line are checked, not the error code.
    EXPECT_NE(report.find("\n Line #: 1\n LinePos #: "), std::string::npos) << report;
}

// A missing cache is no error: even a document that breaks its schema loads, and the warning is
// the only sign that it was not validated.
TEST_F(XMLLoaderImplTest, WithoutSchemaCacheAValidatingLoadWarnsAndOnlyParses)
{
    const msxml::XmlDocument document =
        loader.LoadFromString(_bstr_t(kNonConformingParameterDocument), true, GetNullNamespaceManager());
    EXPECT_TRUE(document);
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0].kind, LOG_KIND_DEFAULT);
    EXPECT_EQ(log.entries[0].level, LOG_LEVEL_WARNING);
    EXPECT_EQ(log.entries[0].component, u"");
    EXPECT_EQ(log.entries[0].text, u"XML validation not possible. Schema cache is not available yet!");
    EXPECT_EQ(log.entries[0].details, u"");
    EXPECT_TRUE(startsWith(log.entries[0].location, u"CXMLLoaderImpl::LoadFromString ("));

    // Once per load; a load without validation says nothing.
    loader.LoadFromString(_bstr_t("<a/>"), true, GetNullNamespaceManager());
    loader.LoadFromString(_bstr_t("<a/>"), false, GetNullNamespaceManager());
    // One warning from the first load and one from the validating load of <a/>; the load without
    // validation adds none.
    EXPECT_EQ(log.entries.size(), 2u);

    // After the cache is released the warning returns.
    AddFixtureSchemas();
    loader.ReleaseSchemaCache();
    EXPECT_EQ(loader.GetSchemaCache(), nullptr);
    loader.LoadFromString(_bstr_t(kNonConformingParameterDocument), true, GetNullNamespaceManager());
    // Filling and releasing the cache log nothing themselves, so the third entry comes from this
    // load.
    EXPECT_EQ(log.entries.size(), 3u);
}

// Validate returns no document and puts a line naming the caller before the report, whereas
// LoadFromString raises the bare report. The kept error text stays without that line, which is why
// the expected message is built from both parts.
TEST_F(XMLLoaderImplTest, ValidateComposesTheContextAndTheReport)
{
    AddFixtureSchemas();
    EXPECT_NO_THROW(loader.Validate(_bstr_t("CDTMBaseImpl::SignalAuditTrailEvent"), _bstr_t(kParameterDocument), true));

    const CBaseException e = Raised([&] {
        loader.Validate(_bstr_t("CDTMBaseImpl::SignalAuditTrailEvent"), _bstr_t(kNonConformingParameterDocument), true);
    });
    EXPECT_EQ(e.GetErrorId(), FrameworkError::InvalidXmlFormat);
    EXPECT_TRUE(startsWith(e.GetLocation().str(), u"CXMLLoaderImpl::Validate ("));
    EXPECT_EQ(e.GetMessage(), _bstr_t("XML validation at -->CDTMBaseImpl::SignalAuditTrailEvent<-- failed!\n") +
                                  loader.GetLastErrorText());
}

// Runs the same check as Validate but turns the failure into false and a warning. The exception's
// description becomes the text of the entry and its message the details, so the caller's name is
// still found in the log.
TEST_F(XMLLoaderImplTest, IsValidAnswersFalseAndLogsAWarning)
{
    AddFixtureSchemas();
    EXPECT_TRUE(loader.IsValid(_bstr_t("Caller::Method"), _bstr_t(kParameterDocument), true));
    EXPECT_TRUE(log.entries.empty());

    EXPECT_FALSE(loader.IsValid(_bstr_t("Caller::Method"), _bstr_t(kNonConformingParameterDocument), true));
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0].level, LOG_LEVEL_WARNING);
    EXPECT_TRUE(startsWith(log.entries[0].location, u"CXMLLoaderImpl::IsValid ("));
    EXPECT_EQ(log.entries[0].text, u"Invalid XML format");
    EXPECT_EQ(log.entries[0].details,
              (_bstr_t("XML validation at -->Caller::Method<-- failed!\n") + loader.GetLastErrorText()).str());
}

// The parameter document also passes for the data types schema, since it was validated against
// both. The user information schema is in the cache too but is refused, so being cached is not
// enough. The refused namespace becomes the message of the exception.
TEST_F(XMLLoaderImplTest, CheckNamespaceAcceptsOnlyTheSchemasTheDocumentWasValidatedAgainst)
{
    AddFixtureSchemas();
    const msxml::XmlDocument parameters =
        loader.LoadFromString(_bstr_t(kParameterDocument), true, GetNullNamespaceManager());
    EXPECT_NO_THROW(loader.CheckNamespace(parameters, _bstr_t("x-schema:DTMParameterSchema.xml")));
    EXPECT_NO_THROW(loader.CheckNamespace(parameters, _bstr_t("x-schema:FDTDataTypesSchema.xml")));
    const CBaseException e =
        Raised([&] { loader.CheckNamespace(parameters, _bstr_t("x-schema:FDTUserInformationSchema.xml")); });
    EXPECT_EQ(e.GetErrorId(), FrameworkError::InvalidXmlFormat);
    EXPECT_EQ(e.GetMessage(), _bstr_t("x-schema:FDTUserInformationSchema.xml"));
    EXPECT_TRUE(startsWith(e.GetLocation().str(), u"CXMLLoaderImpl::CheckNamespace ("));

    const msxml::XmlDocument user =
        loader.LoadFromString(_bstr_t(kUserInformationDocument), true, GetNullNamespaceManager());
    EXPECT_NO_THROW(loader.CheckNamespace(user, _bstr_t("x-schema:FDTUserInformationSchema.xml")));

    // Declaring a namespace is not enough: a document loaded without validation, or before the
    // schema cache existed, passes no namespace check.
    const msxml::XmlDocument unvalidated =
        loader.LoadFromString(_bstr_t(kParameterDocument), false, GetNullNamespaceManager());
    EXPECT_EQ(Raised([&] { loader.CheckNamespace(unvalidated, _bstr_t("x-schema:DTMParameterSchema.xml")); })
                  .GetErrorId(),
              FrameworkError::InvalidXmlFormat);
    // This loader has no schemas, so the load asks for validation but only parses, and the later
    // check must fail although the namespace is declared.
    CXMLLoaderImpl withoutCache;
    const msxml::XmlDocument parsedOnly =
        withoutCache.LoadFromString(_bstr_t(kParameterDocument), true, GetNullNamespaceManager());
    EXPECT_EQ(Raised([&] { withoutCache.CheckNamespace(parsedOnly, _bstr_t("x-schema:DTMParameterSchema.xml")); })
                  .GetErrorId(),
              FrameworkError::InvalidXmlFormat);

    // A null document ends in a COM error and not in the invalid format exception, so callers have
    // to tell the two apart.
    try {
        loader.CheckNamespace(msxml::XmlDocument(nullptr), _bstr_t("x-schema:FDTUserInformationSchema.xml"));
        FAIL() << "no COM error";
    } catch (const _com_error& error) {
        EXPECT_EQ(error.Error(), E_POINTER);
    }
}

// Documents from the frame application never make the loader read anything but the text itself
// and the cached schemas, whatever SetResolveExternals asks.
TEST_F(XMLLoaderImplTest, OutsideDefinitionsAreNeverFetched)
{
    testsupport::TempDir dir;
    const auto secret = dir.write("secret.txt", "SECRET-CONTENT");
    dir.write("Neighbour.xml", "<Schema xmlns='urn:schemas-microsoft-com:xml-data'>"
                               "<ElementType name='FDT' content='empty'/></Schema>");
    // The entity points to a file that exists and can be read, so its content would show up in the
    // document if the parser followed the reference.
    const std::string entityDocument = "<?xml version=\"1.0\"?><!DOCTYPE FDT [<!ENTITY x SYSTEM \"file://" +
                                       secret.string() + "\">]><FDT>&x;</FDT>";
    AddFixtureSchemas();
    // Asks for external definitions on purpose: the checks below must hold even so.
    loader.SetResolveExternals(true);
    for (const bool validate : {false, true}) {
        SCOPED_TRACE(validate);
        // Both outcomes are accepted, a document without the content or a refusal. What counts is
        // that the content appears neither in the document nor in the error message, which may
        // quote source text.
        try {
            const msxml::XmlDocument document =
                loader.LoadFromString(_bstr_t(entityDocument.c_str()), validate, GetNullNamespaceManager());
            EXPECT_EQ(document.xml().find("SECRET"), std::string::npos);
        } catch (const CBaseException& e) {
            EXPECT_EQ(e.GetErrorId(), FrameworkError::InvalidXmlFormat);
            EXPECT_EQ(e.GetMessage().toUtf8().find("SECRET"), std::string::npos);
        }
    }

    // A schema namespace outside the cache is not looked up beside the document.
    const auto file = dir.write("document.xml", "<FDT xmlns='x-schema:Neighbour.xml'/>");
    // The schema beside the document allows an empty FDT element, so a loader that read it would
    // accept the document. The refusal and the missing cache entry together show that it was not
    // read.
    const CBaseException e =
        Raised([&] { loader.LoadFromFile(_bstr_t(file.c_str()), true, GetNullNamespaceManager()); });
    EXPECT_EQ(e.GetErrorId(), FrameworkError::InvalidXmlFormat);
    EXPECT_EQ(loader.GetSchemaCache()->get("x-schema:Neighbour.xml"), nullptr);
}

// Four threads use one loader, mixing good and bad documents, so a result leaking from one thread
// to another would show as a wrong answer. The threads only count, and the checks run after they
// are joined.
TEST_F(XMLLoaderImplTest, ThreadsShareTheLoader)
{
    AddFixtureSchemas();
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 20; ++i) {
                if (!loader.IsValid(_bstr_t("T"), _bstr_t(kParameterDocument), true))
                    ++wrong;
                if (loader.IsValid(_bstr_t("T"), _bstr_t(kNonConformingParameterDocument), true))
                    ++wrong;
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
    // 4 threads with 20 rounds each give 80 warnings, as only the bad document of a round is
    // logged.
    EXPECT_EQ(log.entries.size(), 80u);
}

TEST(NamespaceManagerTest, DeclarationsFollowThePatternInAddingOrder)
{
    CNamespaceManager manager;
    manager.AddNamespace(_bstr_t("devList"), _bstr_t("x-schema:DTMDeviceListSchema.xml"));
    manager.AddNamespace(_bstr_t("p"), _bstr_t("urn:p"));
    // Each declaration ends with a blank, the last one included, so the texts can be joined
    // without a separator.
    EXPECT_EQ(manager.GetNamespaceList(),
              _bstr_t("xmlns:devList='x-schema:DTMDeviceListSchema.xml' xmlns:p='urn:p' "));

    const CFdtCommonNamespaceManager common;
    EXPECT_EQ(common.GetNamespaceList(),
              _bstr_t("xmlns:fdt='x-schema:FDTDataTypesSchema.xml' xmlns:dtmInfo='x-schema:DTMInformationSchema.xml' "
                      "xmlns:appId='x-schema:FDTApplicationIdSchema.xml' xmlns:func='x-schema:DTMFunctionsSchema.xml' "
                      "xmlns:ops='x-schema:FDTOperationPhaseSchema.xml' "));

    msxml::XmlDocument document;
    CNamespaceManager().Apply(document);
    // Applying a manager without namespaces leaves the property empty.
    EXPECT_EQ(document.getProperty("SelectionNamespaces"), "");
    common.Apply(document);
    EXPECT_EQ(document.getProperty("SelectionNamespaces"), common.GetNamespaceList().toUtf8());
}

} // namespace

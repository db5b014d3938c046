// Parse, validate, select and serialise a 4 KB document shaped like the DTM's parameter documents,
// each twice: through the XML layer ("StandIn/...") and as raw libxml2 doing the same work
// ("Raw/..."). After the runs a table gives the layer's cost over the raw library's for each.
//
// The raw forms: parsing with the layer's parser options; selection as plain XPath 1.0 with the
// prefixes registered (the layer translates XSL Patterns and registers them itself); validation
// against a RELAX NG grammar stating the XDR schemas' rules (libxml2 has no XDR validator; XDR
// ID uniqueness becomes xsd:ID); serialisation with xmlDocDumpMemory.
#include "platform/msxml/XdrSchemaCollection.h"
#include "platform/msxml/XmlDocument.h"
#include "platform/msxml/XmlHandles.h"

#include <benchmark/benchmark.h>
#include <libxml/relaxng.h>
#include <libxml/xpathInternals.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace msxml;

namespace {

const char* const kDataTypesSchema =
    "<Schema xmlns='urn:schemas-microsoft-com:xml-data' xmlns:dt='urn:schemas-microsoft-com:datatypes'>"
    "<AttributeType name='tag' dt:type='string' dt:maxLength='32'/><AttributeType name='id' dt:type='id'/>"
    "<ElementType name='VersionInformation' content='empty' model='closed'>"
    "<AttributeType name='name' required='yes'/><AttributeType name='version'/><AttributeType name='date' dt:type='date'/>"
    "<attribute type='name'/><attribute type='version'/><attribute type='date'/></ElementType></Schema>";

// The fdt prefix refers to the other schema by the URI that schemas() registers it under; the two
// strings have to agree.
const char* const kParameterSchema =
    "<Schema xmlns='urn:schemas-microsoft-com:xml-data' xmlns:dt='urn:schemas-microsoft-com:datatypes' "
    "xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>"
    "<AttributeType name='busAddress' dt:type='ui1'/>"
    "<ElementType name='MasterSlaveBus' content='empty' model='closed'><attribute type='busAddress' required='yes'/>"
    "<AttributeType name='busMasterConfigurationPart'/><attribute type='busMasterConfigurationPart'/></ElementType>"
    "<ElementType name='BusInformation' content='eltOnly' model='closed'><element type='MasterSlaveBus'/></ElementType>"
    "<ElementType name='Note' content='textOnly'/>"
    "<ElementType name='DtmDevice' content='eltOnly' model='closed'><attribute type='fdt:tag' required='yes'/>"
    "<attribute type='fdt:id'/><element type='fdt:VersionInformation'/><element type='BusInformation' minOccurs='0'/>"
    "<element type='Note' minOccurs='0' maxOccurs='*'/></ElementType>"
    "<ElementType name='FDT' content='eltOnly' model='closed'><element type='DtmDevice' maxOccurs='*'/></ElementType>"
    "</Schema>";

// The same rules as the two XDR schemas above.
const char* const kRelaxNgGrammar =
    "<grammar xmlns='http://relaxng.org/ns/structure/1.0' ns='x-schema:DTMParameterSchema.xml' "
    "datatypeLibrary='http://www.w3.org/2001/XMLSchema-datatypes'><start><element name='FDT'><oneOrMore>"
    "<element name='DtmDevice'>"
    "<attribute name='tag' ns='x-schema:FDTDataTypesSchema.xml'><data type='string'><param name='maxLength'>32</param></data></attribute>"
    "<optional><attribute name='id' ns='x-schema:FDTDataTypesSchema.xml'><data type='ID'/></attribute></optional>"
    "<element name='VersionInformation' ns='x-schema:FDTDataTypesSchema.xml'><attribute name='name'/>"
    "<optional><attribute name='version'/></optional><optional><attribute name='date'><data type='date'/></attribute></optional>"
    "<empty/></element>"
    "<optional><element name='BusInformation'><element name='MasterSlaveBus'>"
    "<attribute name='busAddress'><data type='unsignedByte'/></attribute>"
    "<optional><attribute name='busMasterConfigurationPart'/></optional><empty/></element></element></optional>"
    "<zeroOrMore><element name='Note'><text/></element></zeroOrMore>"
    "</element></oneOrMore></element></start></grammar>";

const char* const kPatternAddresses = "//DtmDevice/BusInformation/MasterSlaveBus/@busAddress";
// Index 3 counted from 0 is the fourth device, the same node as "[4]" in the XPath form below. If
// one changes, the other must follow, or the two sides time different work.
const char* const kPatternFourthTag = "//FDT/DtmDevice[3]/@fdt:tag";
const char* const kXPathAddresses = "//p:DtmDevice/p:BusInformation/p:MasterSlaveBus/@busAddress";
const char* const kXPathFourthTag = "//p:FDT/p:DtmDevice[4]/@fdt:tag";
const char* const kParameterNamespace = "x-schema:DTMParameterSchema.xml";
const char* const kDataTypesNamespace = "x-schema:FDTDataTypesSchema.xml";

// No network access, line numbers beyond 65535, and no nodes for ignorable blanks. The last drops
// the indentation that document() puts between elements, which changes the tree size and so the
// times of selection and serialisation.
const int kRawParseOptions = XML_PARSE_NONET | XML_PARSE_BIG_LINES | XML_PARSE_NOBLANKS;

// Built on the first call and shared by every benchmark afterwards, so all of them work on the
// same bytes.
const std::string& document() {
    static const std::string text = [] {
        std::string t = "<?xml version='1.0'?>\n<FDT xmlns='x-schema:DTMParameterSchema.xml' "
                        "xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>\n";
        // The size is tested before each device is added, so the text ends somewhat above 4000
        // bytes, with a dozen or more devices. That leaves room for the fourth one the selections
        // ask for.
        for (int i = 0; t.size() < 4000; ++i) {
            const std::string n = std::to_string(i);
            // The ids must be unique and must not start with a digit, as they are checked as XML
            // IDs; hence "d0", "d1" and so on. The modulo keeps busAddress within 0 to 125, inside
            // the one-byte type that both grammars require.
            t += "\t<DtmDevice fdt:tag='Station " + n + "' fdt:id='d" + n + "'>\n\t\t<fdt:VersionInformation name='Osmarel' "
                 "version='1.2.0' date='2026-03-01'/>\n\t\t<BusInformation><MasterSlaveBus busAddress='" +
                 std::to_string(i % 126) + "' busMasterConfigurationPart=''/></BusInformation>\n\t\t<Note>device " + n +
                 "</Note>\n\t</DtmDevice>\n";
        }
        return t + "</FDT>\n";
    }();
    return text;
}

// Each text is added under the namespace URI that the document uses for its elements, which is
// what ties the two together.
std::shared_ptr<XdrSchemaCollection> schemas() {
    auto c = std::make_shared<XdrSchemaCollection>();
    c->addText("x-schema:FDTDataTypesSchema.xml", kDataTypesSchema);
    c->addText("x-schema:DTMParameterSchema.xml", kParameterSchema);
    return c;
}

// Gives an empty handle when the text does not parse.
XmlDocHandle rawParse() {
    const std::string& text = document();
    return XmlDocHandle(xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr, kRawParseOptions));
}

// One deleter serves three libxml2 types: unique_ptr calls the overload that matches its pointer.
struct RelaxNgFree {
    void operator()(xmlRelaxNG* r) const { xmlRelaxNGFree(r); }
    void operator()(xmlRelaxNGParserCtxt* c) const { xmlRelaxNGFreeParserCtxt(c); }
    void operator()(xmlRelaxNGValidCtxt* c) const { xmlRelaxNGFreeValidCtxt(c); }
};

// The parser context is needed only while compiling and is freed on return; the grammar lives on
// without it. If either step fails the result is null, which the caller has to check.
std::unique_ptr<xmlRelaxNG, RelaxNgFree> rawGrammar() {
    std::unique_ptr<xmlRelaxNGParserCtxt, RelaxNgFree> parser(
        xmlRelaxNGNewMemParserCtxt(kRelaxNgGrammar, static_cast<int>(std::char_traits<char>::length(kRelaxNgGrammar))));
    return std::unique_ptr<xmlRelaxNG, RelaxNgFree>(parser ? xmlRelaxNGParse(parser.get()) : nullptr);
}

// Gives 0 for an empty node set, for a result that is not a node set and for a failed evaluation
// alike, so a caller that expects matches must compare the count.
std::size_t rawCount(xmlXPathContext* ctxt, const char* expression) {
    XmlXPathObjectHandle result(xmlXPathEvalExpression(asXml(expression), ctxt));
    return result && result->nodesetval ? static_cast<std::size_t>(result->nodesetval->nodeNr) : 0;
}

void StandIn_Parse(benchmark::State& state) {
    const std::string& text = document();
    for (auto _ : state) {
        // The document is created and destroyed inside the loop, so the time covers building the
        // tree as well as freeing it, as it does in Raw_Parse.
        XmlDocument doc;
        benchmark::DoNotOptimize(doc.loadXml(text));
    }
    // Iterations times document size lets the library report a throughput in bytes per second.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(StandIn_Parse);

void Raw_Parse(benchmark::State& state) {
    for (auto _ : state) {
        XmlDocHandle doc = rawParse();
        // A run marked this way reaches RatioReporter with error_occurred set and is kept out of
        // the ratio table.
        if (!doc) state.SkipWithError("the document does not parse");
        benchmark::DoNotOptimize(doc.get());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * document().size()));
}
BENCHMARK(Raw_Parse);

void StandIn_ParseAndValidate(benchmark::State& state) {
    const std::string& text = document();
    // The schemas are compiled once, ahead of the timed loop, and shared by all the documents;
    // only parsing and validation are measured.
    auto cache = schemas();
    for (auto _ : state) {
        XmlDocument doc;
        doc.setSchemas(cache);
        if (!doc.loadXml(text)) state.SkipWithError(doc.parseError().reason.c_str());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(StandIn_ParseAndValidate);

void Raw_ParseAndValidate(benchmark::State& state) {
    ensureLibxmlInitialised();
    // Lives until the function returns, so it spans the compilation of the grammar and every
    // validation below.
    QuietLibxmlErrors quiet;
    // Compiled outside the loop, to match the schema collection that StandIn_ParseAndValidate
    // prepares in advance.
    auto grammar = rawGrammar();
    if (!grammar) {
        state.SkipWithError("the RELAX NG grammar does not compile");
        return;
    }
    for (auto _ : state) {
        XmlDocHandle doc = rawParse();
        // A validation context holds the state of one validation, so each document gets a new one;
        // the grammar behind it is reused and must outlive it.
        std::unique_ptr<xmlRelaxNGValidCtxt, RelaxNgFree> validator(xmlRelaxNGNewValidCtxt(grammar.get()));
        // Zero means valid; a positive result means invalid and a negative one an internal error,
        // and both mark the run as failed.
        if (!doc || !validator || xmlRelaxNGValidateDoc(validator.get(), doc.get()) != 0)
            state.SkipWithError("the document does not validate against the RELAX NG grammar");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * document().size()));
}
BENCHMARK(Raw_ParseAndValidate);

void StandIn_Select(benchmark::State& state) {
    XmlDocument doc;
    // Loaded once before the loop, so that selection alone is timed.
    doc.loadXml(document());
    for (auto _ : state) {
        // Asking for the length makes the loop use the selected list, and DoNotOptimize keeps the
        // compiler from dropping the result.
        benchmark::DoNotOptimize(doc.selectNodes(kPatternAddresses).length());
        benchmark::DoNotOptimize(doc.selectSingleNode(kPatternFourthTag));
    }
}
BENCHMARK(StandIn_Select);

void Raw_Select(benchmark::State& state) {
    XmlDocHandle doc = rawParse();
    for (auto _ : state) {
        // The context is made anew in every iteration, so creating it and registering both
        // prefixes count as part of the raw cost. The prefixes must be registered before the first
        // evaluation, because an unknown prefix makes an XPath expression fail.
        XmlXPathContextHandle ctxt(xmlXPathNewContext(doc.get()));
        xmlXPathRegisterNs(ctxt.get(), asXml("p"), asXml(kParameterNamespace));
        xmlXPathRegisterNs(ctxt.get(), asXml("fdt"), asXml(kDataTypesNamespace));
        benchmark::DoNotOptimize(rawCount(ctxt.get(), kXPathAddresses));
        // Exactly one tag belongs to the fourth device. Without this check a mistyped expression
        // that matches nothing would pass as a very fast run.
        if (rawCount(ctxt.get(), kXPathFourthTag) != 1) state.SkipWithError("the XPath selects nothing");
    }
}
BENCHMARK(Raw_Select);

void StandIn_Serialise(benchmark::State& state) {
    XmlDocument doc;
    doc.loadXml(document());
    for (auto _ : state) benchmark::DoNotOptimize(doc.xml());
}
BENCHMARK(StandIn_Serialise);

void Raw_Serialise(benchmark::State& state) {
    XmlDocHandle doc = rawParse();
    for (auto _ : state) {
        xmlChar* text = nullptr;
        int size = 0;
        xmlDocDumpMemory(doc.get(), &text, &size);
        // xmlDocDumpMemory() allocates the text and leaves it to the caller; the handle takes it
        // over, so each iteration also pays for releasing it.
        XmlCharHandle owned(text);
        benchmark::DoNotOptimize(size);
    }
}
BENCHMARK(Raw_Serialise);

// Prints every run as the console reporter does and keeps the time per iteration of each.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        // Aggregates such as mean or median are passed over, as are failed runs, and the iteration
        // test avoids a division by zero. The accumulated time is in seconds for all iterations
        // together: 0.5 over 10000 iterations is stored as 0.00005. When a benchmark is repeated,
        // the last repetition overwrites the earlier ones.
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred && run.iterations > 0)
                seconds_[run.run_name.function_name] = run.real_accumulated_time / static_cast<double>(run.iterations);
    }

    void printRatios() const {
        std::printf("\n%-18s %14s %14s %8s\n", "work", "stand-in (us)", "raw (us)", "ratio");
        // Each word must equal the part of the benchmark function names after "StandIn_" and
        // "Raw_"; a new pair appears in the table only once its word is added here.
        for (const char* work : {"Parse", "ParseAndValidate", "Select", "Serialise"}) {
            const auto standIn = seconds_.find(std::string("StandIn_") + work);
            const auto raw = seconds_.find(std::string("Raw_") + work);
            // One side can be missing because a command line filter left it out or because its run
            // failed; the row then shows "n/a" in place of a ratio.
            if (standIn == seconds_.end() || raw == seconds_.end() || raw->second <= 0) {
                std::printf("%-18s %14s %14s %8s\n", work, "-", "-", "n/a");
                continue;
            }
            // Seconds become microseconds, so 0.00005 against 0.000025 prints as 50.00, 25.00 and
            // a ratio of 2.00. A ratio above 1 means the layer is slower than raw libxml2.
            std::printf("%-18s %14.2f %14.2f %8.2f\n", work, standIn->second * 1e6, raw->second * 1e6,
                        standIn->second / raw->second);
        }
    }

private:
    // Seconds per iteration by benchmark function name, such as "Raw_Parse"; filled by
    // ReportRuns() and read by printRatios().
    std::map<std::string, double> seconds_;
};

} // namespace

int main(int argc, char** argv) {
    // Removes the flags the library knows from argc and argv, so whatever is left for the next
    // line is a mistake and ends the program with status 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Has to come after the runs, since the table is filled only as they are reported.
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}

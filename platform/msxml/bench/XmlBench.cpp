// Parse, select and validate on a 4 KB document shaped like the DTM's parameter documents.
#include "platform/msxml/XdrSchemaCollection.h"
#include "platform/msxml/XmlDocument.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

using namespace msxml;

namespace {

const char* const kDataTypesSchema =
    "<Schema xmlns='urn:schemas-microsoft-com:xml-data' xmlns:dt='urn:schemas-microsoft-com:datatypes'>"
    "<AttributeType name='tag' dt:type='string'/><AttributeType name='id' dt:type='id'/>"
    "<ElementType name='VersionInformation' content='empty' model='closed'>"
    "<AttributeType name='name' required='yes'/><AttributeType name='version'/><AttributeType name='date' dt:type='date'/>"
    "<attribute type='name'/><attribute type='version'/><attribute type='date'/></ElementType></Schema>";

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

std::string document() {
    std::string text = "<?xml version='1.0'?>\n<FDT xmlns='x-schema:DTMParameterSchema.xml' "
                       "xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>\n";
    for (int i = 0; text.size() < 4000; ++i) {
        const std::string n = std::to_string(i);
        text += "\t<DtmDevice fdt:tag='Station " + n + "' fdt:id='d" + n + "'>\n\t\t<fdt:VersionInformation name='Osmarel' "
                "version='1.2.0' date='2026-03-01'/>\n\t\t<BusInformation><MasterSlaveBus busAddress='" +
                std::to_string(i % 126) + "' busMasterConfigurationPart=''/></BusInformation>\n\t\t<Note>device " + n +
                "</Note>\n\t</DtmDevice>\n";
    }
    return text + "</FDT>\n";
}

std::shared_ptr<XdrSchemaCollection> schemas() {
    auto c = std::make_shared<XdrSchemaCollection>();
    c->addText("x-schema:FDTDataTypesSchema.xml", kDataTypesSchema);
    c->addText("x-schema:DTMParameterSchema.xml", kParameterSchema);
    return c;
}

void BM_Parse(benchmark::State& state) {
    const std::string text = document();
    for (auto _ : state) {
        XmlDocument doc;
        benchmark::DoNotOptimize(doc.loadXml(text));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Parse);

void BM_ParseAndValidate(benchmark::State& state) {
    const std::string text = document();
    auto cache = schemas();
    for (auto _ : state) {
        XmlDocument doc;
        doc.setSchemas(cache);
        if (!doc.loadXml(text)) state.SkipWithError(doc.parseError().reason.c_str());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseAndValidate);

void BM_SelectPattern(benchmark::State& state) {
    XmlDocument doc;
    doc.loadXml(document());
    for (auto _ : state) {
        benchmark::DoNotOptimize(doc.selectNodes("//DtmDevice/BusInformation/MasterSlaveBus/@busAddress").length());
        benchmark::DoNotOptimize(doc.selectSingleNode("//FDT/DtmDevice[3]/@fdt:tag"));
    }
}
BENCHMARK(BM_SelectPattern);

void BM_Serialise(benchmark::State& state) {
    XmlDocument doc;
    doc.loadXml(document());
    for (auto _ : state) benchmark::DoNotOptimize(doc.xml());
}
BENCHMARK(BM_Serialise);

} // namespace

// Every selection expression the DTM's documents are queried with, run on fixtures written with
// and without a default namespace; the results are those of MSXML 3.0's XSL Patterns (and of its
// XPath where the reader switches to XPath).
#include "platform/msxml/XmlConstants.h"
#include "platform/msxml/XmlDocument.h"
#include "platform/msxml/XmlError.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace msxml;

namespace {

// Chooses what load() sets on the document before a row is run. Null sets nothing, so the row runs
// in the language a new document starts with, XSL Patterns, with no prefix bound. Common binds the
// shared prefixes and DevList one prefix of its own, both still as patterns. XPathCommon binds the
// shared prefixes and also switches the language, which changes the results: an index counts from
// 1 instead of 0, and a name without a prefix means an element in no namespace.
enum class Mode { Null, Common, DevList, XPathCommon };

// The compiler joins the pieces into one string, so the space that ends each piece keeps the last
// declaration of one line apart from the first of the next. Binding a prefix changes how it
// matches: dtmInfo then stands for its namespace URI and finds FDTVersion in the info fixture,
// written there without a prefix, as long as that namespace is the default one.
const char* const kCommonNamespaces =
    "xmlns:fdt='x-schema:FDTDataTypesSchema.xml' xmlns:dtmInfo='x-schema:DTMInformationSchema.xml' "
    "xmlns:appId='x-schema:FDTApplicationIdSchema.xml' xmlns:func='x-schema:DTMFunctionsSchema.xml' "
    "xmlns:ops='x-schema:FDTOperationPhaseSchema.xml' ";

// One document in up to two spellings. load() puts an xmlns declaration where the marker stands,
// or takes the marker out, so the elements without a prefix lie once in a default namespace and
// once in none. Fixtures with an empty defaultNamespace carry no marker and load the same text in
// both variants.
struct Fixture {
    const char* defaultNamespace; // put in place of $D$ in the default-namespace variant
    // The marker may stand only once, since load() replaces the first one it finds. It belongs
    // inside the root's start tag; when it is taken out, the blanks around it remain, which XML
    // allows there.
    const char* text;
};

// $D$ marks where the default namespace is declared.
const std::map<std::string, Fixture> kFixtures = {
    {"param", {"x-schema:DTMParameterSchema.xml", R"(<?xml version='1.0'?>
<FDT $D$ xmlns:fdt='x-schema:FDTDataTypesSchema.xml' xmlns:appId='x-schema:FDTApplicationIdSchema.xml' fdt:dataSetState='allDataLoaded' fdt:storageState='transient' fdt:modifiedInDevice='notModified'>
	<DtmDevice fdt:tag='Station 5' fdt:id='dev1'>
		<fdt:DtmDeviceType fdt:dtmDevTypeID='osmarel-dp'>
			<fdt:VersionInformation name='Osmarel' vendor='Veldquarn' version='1.2.0' date='2026-03-01'/>
			<fdt:SemanticInformation/>
			<fdt:BusCategories>
				<fdt:BusCategory busCategory='036D1499-387B-11D4-86E1-00E0987270B9'>
					<fdt:CommunicationTypeEntry communicationType='supported'/>
					<fdt:PhysicalLayer physicalLayer='rs485'/>
				</fdt:BusCategory>
				<fdt:BusCategory busCategory='11111111-2222-3333-4444-555555555555'>
					<fdt:CommunicationTypeEntry communicationType='required'/>
				</fdt:BusCategory>
				<fdt:BusCategory busCategory='AAAAAAAA-2222-3333-4444-555555555555'/>
			</fdt:BusCategories>
			<fdt:DeviceIcon path='state.ico' deviceGraphicState='ok'/>
			<fdt:DeviceIcon path='plain.ico'/>
			<fdt:DeviceBitmap path='dev.bmp'/>
			<fdt:DtmDocuments>
				<fdt:DtmDocument documentClassification='manual' path='m.pdf'/>
				<fdt:DtmDocument documentClassification='manual' documentLanguageId='1031' path='m_de.pdf'/>
			</fdt:DtmDocuments>
			<fdt:DataSetFormats><fdt:Current format='1'/></fdt:DataSetFormats>
			<fdt:ClassificationIds/>
			<fdt:ChannelInformation channel='ch1'/>
		</fdt:DtmDeviceType>
		<fdt:ChannelReferences><fdt:ChannelReference idref='ch1'/><fdt:ChannelReference idref='ch2'/></fdt:ChannelReferences>
		<BusInformation><MasterSlaveBus busAddress='5' busMasterConfigurationPart='' fdt:readAccess='r' fdt:writeAccess='w'/></BusInformation>
		<ExportedVariables/>
		<InternalTopology/>
	</DtmDevice>
</FDT>)"}},
    {"dpv1", {"x-schema:FDTProfibusDPV1CommunicationSchema.xml",
              "<FDT $D$ xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><WriteRequest "
              "communicationReference='{6B0E5A4C-1111-2222-3333-444455556666}' slot='3' index='47' busAddress='12' "
              "api='0' byteArray='01020A'/></FDT>"}},
    {"commerr", {"x-schema:FDTProfibusDPV1CommunicationSchema.xml",
                 "<FDT $D$ xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><fdt:CommunicationError "
                 "communicationError='7' tag='Station 5'/></FDT>"}},
    {"info", {"x-schema:DTMInformationSchema.xml",
              "<FDT $D$ xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><DtmInfo><fdt:VersionInformation name='Osmarel' "
              "version='1.2' date='2026-03-01' vendor='Veldquarn'/></DtmInfo><FDTVersion major='1' minor='2' "
              "release='1' build='0'/><DtmDeviceTypes><fdt:DtmDeviceType fdt:dtmDevTypeID='dp'><fdt:VersionInformation "
              "name='DP'/></fdt:DtmDeviceType><fdt:DtmDeviceType fdt:dtmDevTypeID='pa'><fdt:VersionInformation "
              "name='PA'/></fdt:DtmDeviceType></DtmDeviceTypes><DtmSchemaPaths><DtmSchemaPath fdt:busCategory='036D' "
              "fdt:path='schemas'/></DtmSchemaPaths></FDT>"}},
    {"functions", {"x-schema:DTMFunctionsSchema.xml",
                   "<FDT $D$ xmlns:fdt='x-schema:FDTDataTypesSchema.xml' xmlns:appId='x-schema:FDTApplicationIdSchema.xml' >"
                   "\t<Functions label='{dtmFunctions}' fdt:name='' help=''><Function functionId='1' label='Configuration' "
                   "printable='1'><Status enabled='1'/><appId:FDTApplicationIds><appId:ApplicationId "
                   "applicationId='fdtConfiguration'/></appId:FDTApplicationIds></Function><Function functionId='2' "
                   "label='Live list'><Status enabled='0'/></Function>\t</Functions><StandardFunctions><StandardFunction "
                   "printableStandardFunction='1' resizableStandardFunction='0'/></StandardFunctions></FDT>"}},
    {"call", {"x-schema:DTMFunctionCallSchema.xml",
              "<?xml version='1.0'?>\t\t <FDT $D$ xmlns:func='x-schema:DTMFunctionsSchema.xml' "
              "xmlns:appId='x-schema:FDTApplicationIdSchema.xml' xmlns:ops='x-schema:FDTOperationPhaseSchema.xml' >\t\t "
              "<FDTFunctionCall func:functionId='7' ops:operationPhase='engineering' />\t\t </FDT>"}},
    {"phase", {"x-schema:FDTOperationPhaseSchema.xml", "<FDT $D$><OperationPhase operationPhase='engineering'/></FDT>"}},
    {"user", {"x-schema:FDTUserInformationSchema.xml",
              "<FDT $D$ xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><UserInformation userLevel='maintenance'/></FDT>"}},
    {"devlist", {"x-schema:DTMDeviceListSchema.xml",
                 "<FDT $D$ xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><DeviceList><Device fdt:systemTag='s1'><BusAddress "
                 "fdt:busAddress='4'/><Group><BusAddress fdt:busAddress='5'/></Group></Device><Device "
                 "fdt:systemTag='s2'/></DeviceList></FDT>"}},
    {"devlistPrefixed", {"",
                         "<devList:FDT xmlns:devList='x-schema:DTMDeviceListSchema.xml' "
                         "xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><devList:DeviceList><devList:Device "
                         "fdt:systemTag='p1'><devList:BusAddress fdt:busAddress='9'/></devList:Device></devList:DeviceList>"
                         "</devList:FDT>"}},
    {"state", {"x-schema:DTMStateSchema.xml",
               "<FDT $D$ xmlns:fdt='x-schema:FDTDataTypesSchema.xml' >\t<DtmStateTransition>\t\t<PreviousState "
               "fdt:dtmStateMachine='configured'/>\t\t<CurrentState fdt:dtmStateMachine='online'/></DtmStateTransition></FDT>"}},
    {"message", {"x-schema:FDTUserMessageSchema.xml",
                 "<?xml version='1.0'?><FDT $D$ xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><FDTUserMessage "
                 "messageType='error' messageButtons='buttonsOk' messageDefault='buttonOk' title='Note' ><TextLine "
                 "fdt:string='Line one'/></FDTUserMessage></FDT>"}},
    {"channel", {"x-schema:FDTBasicChannelParameterSchema.xml",
                 "<?xml version='1.0'?><FDT $D$ xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>\t<FDTChannelType>\t\t"
                 "<fdt:VersionInformation name='' />\t</FDTChannelType>\t<FDTChannel fdt:id='ch1' fdt:tag='CHANNEL_TAG' "
                 "protectedByChannelAssignment='false' frameApplicationTag='F1'/></FDT>"}},
    {"protocols", {"x-schema:DTMProtocolsSchema.xml",
                   "<?xml version='1.0'?><FDT $D$ xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><fdt:BusCategories>"
                   "<fdt:BusCategory busCategory='036D1499-387B-11D4-86E1-00E0987270B9' busCategoryName='Profibus DP/V1'/>"
                   "</fdt:BusCategories></FDT>"}},
    {"scanRequest", {"x-schema:DTMScanRequestSchema.xml",
                     "<FDT $D$ xmlns:fdt='x-schema:FDTDataTypesSchema.xml' fdt:busCategory='036D' scanMode='range'>"
                     "<BusAddressRange busAddressBegin='3' busAddressEnd='9'/><BusAddressRange busAddressBegin='20' "
                     "busAddressEnd='21'/></FDT>"}},
    {"scan", {"x-schema:DTMTopologyScanSchema.xml",
              "<TopologyScan $D$ xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><ScanIdentifications "
              "resultState='final'/></TopologyScan>"}},
    {"systemTags", {"x-schema:DTMSystemTagListSchema.xml",
                    "<FDT $D$><DtmSystemTags><DtmSystemTag systemTag='a'/><DtmSystemTag systemTag='b'/></DtmSystemTags></FDT>"}},
    {"logConfig", {"x-schema:DTMLoggerSchema.xml",
                   "<Logger $D$><Configuration outFile='dtm.log' truncate='1' maxSizeInBytes='1000' "
                   "numberOfMaxLogFiles='3' logLevel='4' logFormat='csv' logFormatDetails='0'/></Logger>"}},
    {"language", {"", "<languages><language lcid='1031' code='de'/><language lcid='1033' code='en'/><text key='OK'>"
                      "<locale code='de'>Gut</locale><locale code='en'>Fine</locale></text><text key='NO'><locale "
                      "code='de'>Nein</locale></text></languages>"}},
    {"layout", {"", "<Layout><ApplicationArea enableIconTooltip='1'/><NavigationArea hide='0'><Entry id='a'/><Entry "
                    "id='b'/></NavigationArea><ApplicationView><GenericView name='g'/></ApplicationView><ControlData "
                    "tag='baud' label='Baudrate' unit='kBit' controlId='0' enabled='1' editFormat='%d' valueType='EUInt16' "
                    "tooltip='tip' imagePath='i.png' resourceId='12' width='40' height='10' actionId='-1' stringLength='8' "
                    "groupType='2' autoSize='1' caption='Cap' modified='0' available='1' refreshing='0' semanticError='0' "
                    "visible='1' inconsistentFlag='0' value='v'>"
                    "<Location x='3' y='4' newRow='0' column='2'/><Validator type='numericRange' min='0' max='12' step='1'/>"
                    "<ChoiceCollection><Choice caption='1.5M' tag='6'/><Choice caption='12M' tag='9'/></ChoiceCollection>"
                    "<OverwriteSize controlWidth='80' controlHeight='20'/><OverwriteLabelLines labelLines='2'/>"
                    "<BitEnumerator value='1' label='b0' tooltip='t'/></ControlData><Address value='5'/><Column index='0' "
                    "label='Addr' width='-1'/><GridData><ControlData value='7'/></GridData></Layout>"}},
    {"controlData", {"", "<ControlData tag='x'/>"}},
    {"dtmInfo", {"", "<DTMInfo><Status state='online' dataSetState='allDataLoaded' name='Osmarel' deviceDescription='DP master' "
                     "userLevel='maintenance' isPrivateDialogEnabled='0' modifiedInDevice='notModified' isCommunicating='1'/>"
                     "</DTMInfo>"}},
    {"topology", {"", "<Topology><Dev a='k1' b='tag1'/><Dev a='k2' b='tag2'/></Topology>"}},
    {"settings", {"", "<Settings xmlns:dtmInfo='x-schema:DTMInformationSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>"
                      "<Properties><Property name='Language' value='1033'/><QVMConfig><Property name='TimeoutTicks' "
                      "value='50'/></QVMConfig></Properties><Images><Image name='icon' file='osmarel.ico'/></Images>"
                      "<DTMInformation><dtmInfo:FDT><dtmInfo:DtmInfo><fdt:VersionInformation name='Osmarel' version='' "
                      "date=''/></dtmInfo:DtmInfo><fdt:DtmDeviceType><fdt:VersionInformation name='DP' version='' date=''/>"
                      "<fdt:DeviceIcon path=''/></fdt:DtmDeviceType></dtmInfo:FDT></DTMInformation></Settings>"}},
};

// What a selection must give: how many nodes, and the first of them in the form describe() writes.
// A row leaves its second result as {} when the default namespace makes no difference; the
// defaults below then give a count of -1, a length no list can have, and the test falls back to
// the first result.
struct Result {
    int count = -1; // -1: the same as in the default-namespace variant
    // An empty text is ambiguous on its own: describe() gives it for no node and also for an
    // attribute whose value is empty. The count tells them apart, as {0, ""} for SlaveAddress,
    // which the param fixture does not contain, and {1, ""} for busMasterConfigurationPart, which
    // is there with an empty value.
    const char* first = "";
};

// One selection on one fixture. The rows fill the fields by position, so a new field put anywhere
// but at the end shifts the values of the existing rows. The expression runs from the node that
// context finds, in the language and with the prefixes that mode sets.
struct Row {
    const char* fixture;
    Mode mode;
    // This goes through the same language and prefixes as the expression. In a pattern
    // //fdt:BusCategory[1] is therefore the second category, counted from 0, and the
    // CommunicationTypeEntry found below it says required, not supported. When several nodes
    // match, the first one serves as context: //Function means the function with functionId 1,
    // which is why its label is Configuration.
    const char* context; // selected first (empty: the document)
    const char* expression;
    Result withDefault;
    // Filled in by the rows where the namespace itself decides. A bound dtmInfo finds FDTVersion
    // while the default namespace is declared and nothing once it is gone. In XPath it is the
    // other way round for the plain name DtmInfo: 0 nodes with the default namespace, 1 without.
    Result withoutDefault;
};

// Some counts are worth tracing. On param //@busCategory gives 3 and //@fdt:busCategory 0, because
// the attribute is written without a prefix. On devlist with the default namespace both branches
// of the union reach the same two devices, yet the count is 2, not 4: a node found twice counts
// once. From a DtmSystemTag, //@* starts at the document root and gives both systemTag attributes,
// while the xmlns declaration on FDT is not counted. On layout //@value gives 4: the first
// ControlData, BitEnumerator, Address and the ControlData in GridData.
const Row kRows[] = {
    // Parameter document, device type, bus information (null manager unless stated).
    {"param", Mode::Null, "", "//FDT/@fdt:dataSetState", {1, "allDataLoaded"}, {}},
    {"param", Mode::Null, "", "//FDT/@fdt:storageState", {1, "transient"}, {}},
    {"param", Mode::Null, "", "//FDT/@fdt:modifiedInDevice", {1, "notModified"}, {}},
    {"param", Mode::Null, "", "//FDT", {1, "FDT@allDataLoaded"}, {}},
    {"param", Mode::Null, "", "//FDT/DtmDevice/@fdt:tag", {1, "Station 5"}, {}},
    {"param", Mode::Null, "", "//DtmDevice/@fdt:tag", {1, "Station 5"}, {}},
    {"param", Mode::Null, "", "//DtmDevice", {1, "DtmDevice@Station 5"}, {}},
    {"param", Mode::Null, "", "//DtmDevice/fdt:ChannelReferences", {1, "fdt:ChannelReferences"}, {}},
    {"param", Mode::Null, "", "/FDT/DtmDevice/ExportedVariables", {1, "ExportedVariables"}, {}},
    {"param", Mode::Null, "", "//InternalTopology", {1, "InternalTopology"}, {}},
    {"param", Mode::Null, "", "//fdt:ChannelReference[@idref='ch2']", {1, "fdt:ChannelReference@ch2"}, {}},
    {"param", Mode::Null, "", "//DtmDevice/BusInformation", {1, "BusInformation"}, {}},
    {"param", Mode::Null, "", "//BusInformation", {1, "BusInformation"}, {}},
    {"param", Mode::Null, "", "//BusInformation/MasterSlaveBus/@busAddress", {1, "5"}, {}},
    {"param", Mode::Null, "", "//BusInformation/MasterSlaveBus/@busMasterConfigurationPart", {1, ""}, {}},
    {"param", Mode::Null, "", "//BusInformation/MasterSlaveBus/@fdt:readAccess", {1, "r"}, {}},
    {"param", Mode::Null, "", "//BusInformation/MasterSlaveBus/@fdt:writeAccess", {1, "w"}, {}},
    {"param", Mode::Null, "", "//BusInformation/SlaveAddress", {0, ""}, {}},
    {"param", Mode::Null, "", "//BusInformation/SlaveAddress/@slaveAddress", {0, ""}, {}},
    {"param", Mode::Null, "", "//BusInformation/SlaveAddress/@fdt:readAccess", {0, ""}, {}},
    {"param", Mode::Null, "", "//BusInformation/SlaveAddress/@fdt:writeAccess", {0, ""}, {}},
    {"param", Mode::Null, "//fdt:ChannelReference", "//BusInformation/MasterSlaveBus/@busAddress", {1, "5"}, {}},
    {"param", Mode::Null, "", "//FDT/fdt:DtmDeviceType", {0, ""}, {}},
    {"param", Mode::Null, "", "//fdt:DtmDeviceType", {1, "fdt:DtmDeviceType@osmarel-dp"}, {}},
    {"param", Mode::Null, "", "//fdt:BusCategory", {3, "fdt:BusCategory@036D1499-387B-11D4-86E1-00E0987270B9"}, {}},
    {"param", Mode::Common, "", "//fdt:BusCategory/@busCategory", {3, "036D1499-387B-11D4-86E1-00E0987270B9"}, {}},
    {"param", Mode::Null, "", "//@fdt:busCategory", {0, ""}, {}},
    {"param", Mode::Null, "", "//@busCategory", {3, "036D1499-387B-11D4-86E1-00E0987270B9"}, {}},
    {"param", Mode::Null, "//fdt:DtmDeviceType",
     ".//fdt:BusCategory[fdt:CommunicationTypeEntry/@communicationType='supported']",
     {1, "fdt:BusCategory@036D1499-387B-11D4-86E1-00E0987270B9"}, {}},
    {"param", Mode::Null, "//fdt:DtmDeviceType",
     ".//fdt:BusCategory[fdt:CommunicationTypeEntry/@communicationType='required']",
     {1, "fdt:BusCategory@11111111-2222-3333-4444-555555555555"}, {}},
    {"param", Mode::Null, "//fdt:DtmDeviceType", ".//fdt:BusCategory[not(fdt:CommunicationTypeEntry)]",
     {1, "fdt:BusCategory@AAAAAAAA-2222-3333-4444-555555555555"}, {}},
    {"param", Mode::Null, "//fdt:DtmDeviceType", ".//fdt:BusCategories/fdt:BusCategory/fdt:PhysicalLayer",
     {1, "fdt:PhysicalLayer@rs485"}, {}},
    {"param", Mode::Null, "//fdt:DtmDeviceType", ".//fdt:BusCategories", {1, "fdt:BusCategories"}, {}},
    {"param", Mode::Null, "", "//fdt:DtmDeviceType/fdt:BusCategories/fdt:BusCategory", {3, "fdt:BusCategory@036D1499-387B-11D4-86E1-00E0987270B9"}, {}},
    {"param", Mode::Null, "//fdt:DtmDeviceType", ".//fdt:DeviceIcon", {2, "fdt:DeviceIcon@state.ico"}, {}},
    {"param", Mode::Null, "//fdt:DtmDeviceType", ".//fdt:DeviceIcon[not(@deviceGraphicState)]", {1, "fdt:DeviceIcon@plain.ico"}, {}},
    {"param", Mode::Null, "//fdt:DtmDeviceType", ".//fdt:DeviceBitmap", {1, "fdt:DeviceBitmap@dev.bmp"}, {}},
    {"param", Mode::Null, "//fdt:DtmDeviceType", ".//fdt:DtmDocuments", {1, "fdt:DtmDocuments"}, {}},
    {"param", Mode::Null, "//fdt:DtmDeviceType", ".//fdt:DtmDocument[@documentLanguageId]", {1, "fdt:DtmDocument@manual"}, {}},
    {"param", Mode::Null, "//fdt:DtmDeviceType", ".//fdt:DtmDocument[@documentClassification='manual']", {2, "fdt:DtmDocument@manual"}, {}},
    {"param", Mode::Null, "//fdt:DtmDeviceType", ".//fdt:DataSetFormats/fdt:Current", {1, "fdt:Current@1"}, {}},
    {"param", Mode::Null, "//fdt:DtmDeviceType", ".//fdt:DataSetFormats", {1, "fdt:DataSetFormats"}, {}},
    {"param", Mode::Null, "//fdt:DtmDeviceType", ".//fdt:Current", {1, "fdt:Current@1"}, {}},
    {"param", Mode::Null, "//fdt:DtmDeviceType", ".//fdt:ClassificationIds", {1, "fdt:ClassificationIds"}, {}},
    {"param", Mode::Null, "", "//fdt:SemanticInformation", {1, "fdt:SemanticInformation"}, {}},
    {"param", Mode::Null, "", "//fdt:ChannelInformation", {1, "fdt:ChannelInformation@ch1"}, {}},
    {"param", Mode::Null, "//fdt:BusCategory", "./fdt:CommunicationTypeEntry", {1, "fdt:CommunicationTypeEntry@supported"}, {}},
    {"param", Mode::Common, "//fdt:BusCategory[1]", "./fdt:CommunicationTypeEntry", {1, "fdt:CommunicationTypeEntry@required"}, {}},
    {"param", Mode::Common, "", "//DtmDevice/@fdt:tag", {1, "Station 5"}, {}},
    {"param", Mode::Null, "//fdt:DtmDeviceType", "./fdt:VersionInformation", {1, "fdt:VersionInformation@Osmarel"}, {}},
    {"param", Mode::Null, "", "//fdt:VersionInformation/@name", {1, "Osmarel"}, {}},
    {"param", Mode::Null, "", "//fdt:VersionInformation/@vendor", {1, "Veldquarn"}, {}},
    {"param", Mode::Null, "", "//fdt:VersionInformation/@version", {1, "1.2.0"}, {}},
    {"param", Mode::Common, "", "//fdt:DtmDeviceType/fdt:VersionInformation/@name", {1, "Osmarel"}, {}},
    {"param", Mode::Common, "", "//fdt:DtmDeviceType[fdt:VersionInformation/@name='Osmarel']", {1, "fdt:DtmDeviceType@osmarel-dp"}, {}},
    {"param", Mode::Null, "", "//FDT/DtmDevice[0]", {1, "DtmDevice@Station 5"}, {}},
    {"param", Mode::Null, "", "//fdt:ChannelReference[1]", {1, "fdt:ChannelReference@ch2"}, {}},
    // PROFIBUS DPV1 request and communication error.
    {"dpv1", Mode::Null, "", "//FDT/WriteRequest", {1, "WriteRequest@{6B0E5A4C-1111-2222-3333-444455556666}"}, {}},
    {"dpv1", Mode::Null, "", "//FDT/ReadRequest", {0, ""}, {}},
    {"dpv1", Mode::Null, "", "//@slot", {1, "3"}, {}},
    {"dpv1", Mode::Null, "", "//@index", {1, "47"}, {}},
    {"dpv1", Mode::Null, "", "//@busAddress", {1, "12"}, {}},
    {"dpv1", Mode::Null, "", "//@api", {1, "0"}, {}},
    {"dpv1", Mode::Null, "", "//@byteArray", {1, "01020A"}, {}},
    {"dpv1", Mode::Null, "", "//@communicationReference", {1, "{6B0E5A4C-1111-2222-3333-444455556666}"}, {}},
    {"dpv1", Mode::Null, "", "//@fftypes:communicationReference", {0, ""}, {}},
    {"commerr", Mode::Null, "", "//fdt:CommunicationError", {1, "fdt:CommunicationError@7"}, {}},
    // DTM information document: unprefixed names, index from 0, bound prefixes.
    {"info", Mode::Null, "", "//FDTVersion", {1, "FDTVersion@1"}, {}},
    {"info", Mode::Null, "", "//FDTVersion/@major", {1, "1"}, {}},
    {"info", Mode::Null, "", "//FDTVersion/@minor", {1, "2"}, {}},
    {"info", Mode::Null, "", "//FDTVersion/@release", {1, "1"}, {}},
    {"info", Mode::Null, "", "//FDTVersion/@build", {1, "0"}, {}},
    {"info", Mode::Null, "", "//DtmInfo", {1, "DtmInfo"}, {}},
    {"info", Mode::Null, "", "//DtmInfo/fdt:VersionInformation", {1, "fdt:VersionInformation@Osmarel"}, {}},
    {"info", Mode::Null, "", "//DtmDeviceTypes", {1, "DtmDeviceTypes"}, {}},
    {"info", Mode::Null, "", "//DtmDeviceTypes/fdt:DtmDeviceType", {2, "fdt:DtmDeviceType@dp"}, {}},
    {"info", Mode::Null, "", "//DtmDeviceTypes/fdt:DtmDeviceType[0]", {1, "fdt:DtmDeviceType@dp"}, {}},
    {"info", Mode::Null, "", "//DtmDeviceTypes/fdt:DtmDeviceType[1]", {1, "fdt:DtmDeviceType@pa"}, {}},
    {"info", Mode::Null, "", "//DtmDeviceTypes/fdt:DtmDeviceType[2]", {0, ""}, {}},
    {"info", Mode::Null, "", "//DtmSchemaPaths", {1, "DtmSchemaPaths"}, {}},
    {"info", Mode::Common, "", "//dtmInfo:FDTVersion", {1, "FDTVersion@1"}, {0, ""}},
    {"info", Mode::Common, "", "//dtmInfo:DtmInfo/fdt:VersionInformation/@version", {1, "1.2"}, {0, ""}},
    {"info", Mode::Common, "", "//dtmInfo:DtmInfo/fdt:VersionInformation/@name", {1, "Osmarel"}, {0, ""}},
    {"info", Mode::Common, "", "//dtmInfo:DtmInfo/fdt:VersionInformation/@date", {1, "2026-03-01"}, {0, ""}},
    {"info", Mode::XPathCommon, "", "//fdt:DtmDeviceType[1]", {1, "fdt:DtmDeviceType@dp"}, {}},
    {"info", Mode::XPathCommon, "", "//DtmInfo", {0, ""}, {1, "DtmInfo"}},
    // Functions, function call, operation phase.
    {"functions", Mode::Null, "", "//Functions", {1, "Functions@{dtmFunctions}"}, {}},
    {"functions", Mode::Null, "", "//Function[@functionId='2']/Status", {1, "Status@0"}, {}},
    {"functions", Mode::Null, "", "//*[@functionId='2']", {1, "Function@2"}, {}},
    {"functions", Mode::Null, "", "//Function[@functionId='1']", {1, "Function@1"}, {}},
    {"functions", Mode::Null, "", "//Function/appId:FDTApplicationIds/appId:ApplicationId", {1, "appId:ApplicationId@fdtConfiguration"}, {}},
    {"functions", Mode::Common, "", "//Function/appId:FDTApplicationIds/appId:ApplicationId", {1, "appId:ApplicationId@fdtConfiguration"}, {}},
    {"functions", Mode::Null, "//appId:FDTApplicationIds", "./appId:ApplicationId", {1, "appId:ApplicationId@fdtConfiguration"}, {}},
    {"functions", Mode::Null, "", "//StandardFunctions", {1, "StandardFunctions"}, {}},
    {"functions", Mode::Null, "", "//StandardFunction", {1, "StandardFunction@1"}, {}},
    {"functions", Mode::Null, "//StandardFunction", "./@printableStandardFunction", {1, "1"}, {}},
    {"functions", Mode::Null, "//StandardFunction", "./@resizableStandardFunction", {1, "0"}, {}},
    {"functions", Mode::Null, "//Function", "./@printable", {1, "1"}, {}},
    {"functions", Mode::Null, "//Function", "./@label", {1, "Configuration"}, {}},
    {"functions", Mode::Null, "//Functions", "./@fdt:name", {1, ""}, {}},
    {"functions", Mode::Null, "//Function", "./Status/@enabled", {1, "1"}, {}},
    {"call", Mode::Null, "", "//FDTFunctionCall", {1, "FDTFunctionCall@7"}, {}},
    {"call", Mode::Common, "", "//@func:functionId", {1, "7"}, {}},
    {"call", Mode::Null, "", "//@func:functionId", {1, "7"}, {}},
    {"call", Mode::Common, "", "//@operationPhase", {0, ""}, {}},
    {"phase", Mode::Common, "", "//@operationPhase", {1, "engineering"}, {}},
    // User information, device lists.
    {"user", Mode::Null, "", "//@userLevel", {1, "maintenance"}, {}},
    {"devlist", Mode::DevList, "", "/FDT/DeviceList/Device|/devList:FDT/devList:DeviceList/devList:Device", {2, "Device@s1"}, {}},
    {"devlist", Mode::DevList, "//Device", ".//BusAddress|.//devList:BusAddress", {2, "BusAddress@4"}, {}},
    {"devlistPrefixed", Mode::DevList, "", "/FDT/DeviceList/Device|/devList:FDT/devList:DeviceList/devList:Device", {1, "devList:Device@p1"}, {}},
    {"devlistPrefixed", Mode::DevList, "//devList:Device", ".//BusAddress|.//devList:BusAddress", {1, "devList:BusAddress@9"}, {}},
    // State transition, user message, channel, protocols, scans, linked DTMs.
    {"state", Mode::Null, "", "//DtmStateTransition", {1, "DtmStateTransition"}, {}},
    {"state", Mode::Null, "", "//PreviousState/@fdt:dtmStateMachine", {1, "configured"}, {}},
    {"state", Mode::Null, "", "//CurrentState/@fdt:dtmStateMachine", {1, "online"}, {}},
    {"message", Mode::Null, "", "//FDTUserMessage/@messageType", {1, "error"}, {}},
    {"message", Mode::Null, "", "//FDTUserMessage/@title", {1, "Note"}, {}},
    {"message", Mode::Null, "", "//TextLine/@fdt:string", {1, "Line one"}, {}},
    {"channel", Mode::Null, "", "/FDT/*/@fdt:id", {1, "ch1"}, {}},
    {"channel", Mode::Null, "", "/FDT/*/@fdt:tag", {1, "CHANNEL_TAG"}, {}},
    {"channel", Mode::Null, "", "/FDT/*/@protectedByChannelAssignment", {1, "false"}, {}},
    {"channel", Mode::Null, "", "//@frameApplicationTag", {1, "F1"}, {}},
    {"protocols", Mode::Null, "", "//fdt:BusCategories", {1, "fdt:BusCategories"}, {}},
    {"protocols", Mode::Null, "", "//@busCategory", {1, "036D1499-387B-11D4-86E1-00E0987270B9"}, {}},
    {"scanRequest", Mode::Null, "", "//@fdt:busCategory", {1, "036D"}, {}},
    {"scanRequest", Mode::Null, "", "//@scanMode", {1, "range"}, {}},
    {"scanRequest", Mode::Null, "", "//BusAddressRange", {2, "BusAddressRange@3"}, {}},
    {"scanRequest", Mode::Null, "//BusAddressRange[1]", "./@busAddressBegin", {1, "20"}, {}},
    {"scanRequest", Mode::Null, "//BusAddressRange[1]", "./@busAddressEnd", {1, "21"}, {}},
    {"scan", Mode::Null, "", "//TopologyScan", {1, "TopologyScan"}, {}},
    {"scan", Mode::Null, "", "//ScanIdentifications", {1, "ScanIdentifications@final"}, {}},
    {"systemTags", Mode::Null, "", "//DtmSystemTag/@systemTag", {2, "a"}, {}},
    {"systemTags", Mode::Null, "//DtmSystemTag[1]", "//@*", {2, "a"}, {}},
    // Logger configuration and language file.
    {"logConfig", Mode::Null, "", "//Configuration/@outFile", {1, "dtm.log"}, {}},
    {"logConfig", Mode::Null, "", "//@maxSizeInBytes", {1, "1000"}, {}},
    {"logConfig", Mode::Null, "", "//@numberOfMaxLogFiles", {1, "3"}, {}},
    {"logConfig", Mode::Null, "", "//@truncate", {1, "1"}, {}},
    {"logConfig", Mode::Null, "", "//Configuration/@logLevel", {1, "4"}, {}},
    {"logConfig", Mode::Null, "", "//Configuration/@logFormat", {1, "csv"}, {}},
    {"logConfig", Mode::Null, "", "//Configuration/@logFormatDetails", {1, "0"}, {}},
    {"language", Mode::Null, "", "//languages/language[@lcid='1031']/@code", {1, "de"}, {}},
    {"language", Mode::Null, "", "//locale[@code='de']", {2, "locale@de"}, {}},
    {"language", Mode::Null, "//text[@key='NO']/locale", "../@key", {1, "NO"}, {}},
    // ControlData and layout descriptions of the user interfaces.
    {"layout", Mode::Null, "", "//ControlData[@tag='baud']", {1, "ControlData@baud"}, {}},
    {"layout", Mode::Null, "", "//ControlData", {2, "ControlData@baud"}, {}},
    {"layout", Mode::Null, "//ControlData", "./@label", {1, "Baudrate"}, {}},
    {"layout", Mode::Null, "//ControlData", "./@unit", {1, "kBit"}, {}},
    {"layout", Mode::Null, "//ControlData", "./@tag", {1, "baud"}, {}},
    {"layout", Mode::Null, "//ControlData", "./@controlId", {1, "0"}, {}},
    {"layout", Mode::Null, "//ControlData", "./@enabled", {1, "1"}, {}},
    {"layout", Mode::Null, "//ControlData", "./@imagePath", {1, "i.png"}, {}},
    {"layout", Mode::Null, "//ControlData", "./@tooltip", {1, "tip"}, {}},
    {"layout", Mode::Null, "//ControlData", "./@resourceId", {1, "12"}, {}},
    {"layout", Mode::Null, "//ControlData", "./@width", {1, "40"}, {}},
    {"layout", Mode::Null, "//ControlData", "./@height", {1, "10"}, {}},
    {"layout", Mode::Null, "//ControlData", "./@actionId", {1, "-1"}, {}},
    {"layout", Mode::Null, "//ControlData", "./@stringLength", {1, "8"}, {}},
    {"layout", Mode::Null, "//ControlData", "./@groupType", {1, "2"}, {}},
    {"layout", Mode::Null, "//ControlData", "./@autoSize", {1, "1"}, {}},
    {"layout", Mode::Null, "//ControlData", "./@caption", {1, "Cap"}, {}},
    {"layout", Mode::Null, "//ControlData", "./@modified", {1, "0"}, {}},
    {"layout", Mode::Null, "//ControlData", "./@available", {1, "1"}, {}},
    {"layout", Mode::Null, "//ControlData", "./@refreshing", {1, "0"}, {}},
    {"layout", Mode::Null, "//ControlData", "./@semanticError", {1, "0"}, {}},
    {"layout", Mode::Null, "//ControlData", "./@visible", {1, "1"}, {}},
    {"layout", Mode::Null, "//ControlData", "./@inconsistentFlag", {1, "0"}, {}},
    {"layout", Mode::Null, "//ControlData", "./@editFormat", {1, "%d"}, {}},
    {"layout", Mode::Null, "//ControlData", "./@valueType", {1, "EUInt16"}, {}},
    {"layout", Mode::Null, "//ControlData", "./@value", {1, "v"}, {}},
    {"layout", Mode::Null, "//Choice", "./@caption", {1, "1.5M"}, {}},
    {"layout", Mode::Null, "//Choice", "./@tag", {1, "6"}, {}},
    {"layout", Mode::Null, "//BitEnumerator", "./@value", {1, "1"}, {}},
    {"layout", Mode::Null, "//BitEnumerator", "./@label", {1, "b0"}, {}},
    {"layout", Mode::Null, "//BitEnumerator", "./@tooltip", {1, "t"}, {}},
    {"layout", Mode::Null, "/Layout", "./*/@label", {2, "Baudrate"}, {}},
    {"layout", Mode::Null, "//ControlData", ".//Location/@x", {1, "3"}, {}},
    {"layout", Mode::Null, "//ControlData", ".//Location/@y", {1, "4"}, {}},
    {"layout", Mode::Null, "//ControlData", ".//Location/@newRow", {1, "0"}, {}},
    {"layout", Mode::Null, "//ControlData", ".//Location/@column", {1, "2"}, {}},
    {"layout", Mode::Null, "//ControlData", "./OverwriteSize/@controlWidth", {1, "80"}, {}},
    {"layout", Mode::Null, "//ControlData", "./OverwriteSize/@controlHeight", {1, "20"}, {}},
    {"layout", Mode::Null, "//ControlData", "./OverwriteLabelLines/@labelLines", {1, "2"}, {}},
    {"layout", Mode::Null, "//ControlData", ".//Choice", {2, "Choice@1.5M"}, {}},
    {"layout", Mode::Null, "//ControlData", ".//ChoiceCollection", {1, "ChoiceCollection"}, {}},
    {"layout", Mode::Null, "//ControlData", "./ChoiceCollection", {1, "ChoiceCollection"}, {}},
    {"layout", Mode::Null, "//ControlData", ".//BitEnumerator", {1, "BitEnumerator@1"}, {}},
    {"layout", Mode::Null, "//ControlData", "./Validator", {1, "Validator@numericRange"}, {}},
    {"layout", Mode::Null, "//Validator", "./@type", {1, "numericRange"}, {}},
    {"layout", Mode::Null, "//Validator", "./@min", {1, "0"}, {}},
    {"layout", Mode::Null, "//Validator", "./@max", {1, "12"}, {}},
    {"layout", Mode::Null, "//Validator", "./@step", {1, "1"}, {}},
    {"layout", Mode::Null, "//Validator", "../@editFormat", {1, "%d"}, {}},
    {"layout", Mode::Null, "//Validator", "../@valueType", {1, "EUInt16"}, {}},
    {"layout", Mode::Null, "", "//ApplicationArea", {1, "ApplicationArea@1"}, {}},
    {"layout", Mode::Null, "//Choice", "//ApplicationArea/@enableIconTooltip", {1, "1"}, {}},
    {"layout", Mode::Null, "", "//NavigationArea/@hide", {1, "0"}, {}},
    {"layout", Mode::Null, "", "//NavigationArea/Entry", {2, "Entry@a"}, {}},
    {"layout", Mode::Null, "//NavigationArea", "./Entry", {2, "Entry@a"}, {}},
    {"layout", Mode::Null, "", "//ApplicationView", {1, "ApplicationView"}, {}},
    {"layout", Mode::Null, "//ApplicationView", "./GenericView", {1, "GenericView@g"}, {}},
    {"layout", Mode::Null, "//ApplicationView", "./*/@label", {0, ""}, {}},
    {"layout", Mode::Null, "", "//Address[@value=5]", {1, "Address@5"}, {}},
    {"layout", Mode::Null, "", "//Address[@value=6]", {0, ""}, {}},
    {"layout", Mode::Null, "", "//@value", {4, "v"}, {}},
    {"layout", Mode::Null, "", "//Column", {1, "Column@0"}, {}},
    {"layout", Mode::Null, "", "//GridData", {1, "GridData"}, {}},
    {"layout", Mode::Null, "//GridData", ".//ControlData", {1, "ControlData@7"}, {}},
    {"controlData", Mode::Null, "", "/ControlData", {1, "ControlData@x"}, {}},
    {"topology", Mode::Null, "", "/Topology/Dev[@a='k2']/@b", {1, "tag2"}, {}},
    {"dtmInfo", Mode::Null, "", "//@state", {1, "online"}, {}},
    {"dtmInfo", Mode::Null, "", "//@dataSetState", {1, "allDataLoaded"}, {}},
    {"dtmInfo", Mode::Null, "", "//@name", {1, "Osmarel"}, {}},
    {"dtmInfo", Mode::Null, "", "//@deviceDescription", {1, "DP master"}, {}},
    {"dtmInfo", Mode::Null, "", "//@userLevel", {1, "maintenance"}, {}},
    {"dtmInfo", Mode::Null, "", "//@isPrivateDialogEnabled", {1, "0"}, {}},
    {"dtmInfo", Mode::Null, "", "//@modifiedInDevice", {1, "notModified"}, {}},
    {"dtmInfo", Mode::Null, "", "//@isCommunicating", {1, "1"}, {}},
    // The settings document is read in XPath with the common prefixes.
    {"settings", Mode::XPathCommon, "", "//Properties/Property[@name='Language']/@value", {1, "1033"}, {}},
    {"settings", Mode::XPathCommon, "", "//Properties/QVMConfig/Property[@name='TimeoutTicks']/@value", {1, "50"}, {}},
    {"settings", Mode::XPathCommon, "", "//Images/Image[@name='icon']/@file", {1, "osmarel.ico"}, {}},
    {"settings", Mode::XPathCommon, "", "//DTMInformation/dtmInfo:FDT", {1, "dtmInfo:FDT"}, {}},
    {"settings", Mode::XPathCommon, "", "//dtmInfo:DtmInfo/fdt:VersionInformation/@name", {1, "Osmarel"}, {}},
    {"settings", Mode::XPathCommon, "", "//dtmInfo:DtmInfo/fdt:VersionInformation/@version", {1, ""}, {}},
    {"settings", Mode::XPathCommon, "", "//fdt:DtmDeviceType", {1, "fdt:DtmDeviceType"}, {}},
    {"settings", Mode::XPathCommon, "//fdt:DtmDeviceType", "./fdt:DeviceIcon/@path", {1, ""}, {}},
    {"settings", Mode::XPathCommon, "//fdt:DtmDeviceType", "./fdt:VersionInformation/@version", {1, ""}, {}},
    {"settings", Mode::XPathCommon, "//fdt:DtmDeviceType", "./fdt:VersionInformation/@date", {1, ""}, {}},
};

// Turns a node into a short text that a row can hold. An element becomes its name as written,
// prefix included, and the value of its first real attribute, which tells elements of one name
// apart: the two device types of the info fixture read fdt:DtmDeviceType@dp and
// fdt:DtmDeviceType@pa. An attribute becomes its bare value.
std::string describe(const XmlNode& node) {
    // Rows that expect no node depend on this: item(0) of an empty list and a selectSingleNode
    // without a match have to give a null node, which becomes the empty text their Result holds.
    if (!node) return "";
    // Attributes leave here, with their value alone. A node that has no value gives a question
    // mark, so it can't be mistaken for an attribute whose value is empty.
    if (node.nodeType() != XmlNodeType::Element) return node.nodeValue().value_or("?");
    // The loop below passes over namespace declarations by their namespace. Otherwise the root FDT
    // of the param fixture could be described by its xmlns value in one variant and by something
    // else in the other; skipping them gives FDT@allDataLoaded in both. The order of attributes in
    // a fixture therefore matters: putting another one in front changes the expected text.
    std::string out = node.nodeName();
    // The first attribute that is not a namespace declaration.
    for (const XmlNode& attribute : node.attributes())
        if (attribute.namespaceURI() != kXmlnsNamespace) return out + "@" + attribute.nodeValue().value_or("");
    // Reached when the element has no attribute of its own, as with DtmDeviceTypes: the name
    // stands alone, without the @ that an element with an empty first attribute would still get.
    return out;
}

// Builds the document for one run in three steps: fill in the marker, parse, then set the
// selection properties. A new document per run keeps the prefixes and the language of one row from
// reaching the next.
XmlDocument load(const Fixture& fixture, bool withDefault, Mode mode) {
    std::string text = fixture.text;
    const auto marker = text.find("$D$");
    // Without this check a fixture that has no marker would pass npos to replace(), which throws
    // std::out_of_range. With a marker, its three characters give way to the xmlns declaration or
    // to nothing.
    if (marker != std::string::npos)
        text.replace(marker, 3, withDefault ? std::string("xmlns='") + fixture.defaultNamespace + "'" : std::string());
    XmlDocument doc;
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value, which does not
    // compile in a function that returns a document. A document that fails to parse is therefore
    // still returned, and the trace set by the caller names the row.
    EXPECT_TRUE(doc.loadXml(text)) << doc.parseError().reason;
    if (mode == Mode::Common || mode == Mode::XPathCommon) doc.setProperty("SelectionNamespaces", kCommonNamespaces);
    // Binds devList to the namespace that is the default one in the devlist fixture and the
    // prefixed one in devlistPrefixed. The rows join a plain path and a devList path in a union,
    // so one expression covers both spellings.
    if (mode == Mode::DevList) doc.setProperty("SelectionNamespaces", "xmlns:devList='x-schema:DTMDeviceListSchema.xml' ");
    // The same mode has bound the prefixes above. XPath needs them, since it refuses a prefix that
    // is not bound, whereas a pattern would match it as written.
    if (mode == Mode::XPathCommon) doc.setProperty("SelectionLanguage", "XPath");
    return doc;
}

} // namespace

// Runs each row with and without the default namespace and asks in two ways: for the whole list
// and for a single node. A failure names the fixture, the variant, the context and the expression
// through the trace. A fixture without a marker gives the same document in both runs, so its rows
// leave the second result as {}.
TEST(XmlSelectionTest, EveryQuotedExpressionSelectsWhatTheDocumentsWrite) {
    for (const Row& row : kRows) {
        const Fixture& fixture = kFixtures.at(row.fixture);
        for (bool withDefault : {true, false}) {
            SCOPED_TRACE(std::string(row.fixture) + (withDefault ? " (default namespace): " : " (no default namespace): ") +
                         row.context + " -> " + row.expression);
            XmlDocument doc = load(fixture, withDefault, row.mode);
            XmlNode context = doc.asNode();
            if (*row.context) {
                context = doc.selectSingleNode(row.context);
                // Ends the whole test, not just this row, so the rows after it are not run. A
                // check that is not fatal would go on to select from a null node.
                ASSERT_TRUE(context);
            }
            // The condition binds as (withDefault || count < 0). For //DtmInfo in XPath the first
            // run takes {0, ""}; the second sees a count of 1, which is not below 0, and takes {1,
            // "DtmInfo"}. For a row ending in {} the count is -1 and both runs take withDefault.
            const Result& expected = withDefault || row.withoutDefault.count < 0 ? row.withDefault : row.withoutDefault;
            // An expression that begins with // goes back to the top of the document: from a
            // Choice in layout, //ApplicationArea still finds its one match. Those that begin with
            // .// or ./ stay below the context, which is how .//ControlData from GridData gives 1
            // where the whole document has 2.
            XmlNodeList nodes = context.selectNodes(row.expression);
            EXPECT_EQ(static_cast<int>(nodes.length()), expected.count);
            EXPECT_EQ(describe(nodes.item(0)), expected.first);
            // The single node must agree with the first item of the list, that is with the first
            // match in document order. On layout //@value starts with v, the value of the first
            // ControlData, ahead of 1, 5 and 7.
            EXPECT_EQ(describe(context.selectSingleNode(row.expression)), expected.first);
        }
    }
}

// The document declares p on its root, yet that declaration does not serve the expression. A
// pattern compares the prefix with the one written in p:b and matches; XPath looks for a binding
// in SelectionNamespaces, finds none and throws.
TEST(XmlSelectionTest, UnboundPrefixFailsInXPathButMatchesAsWrittenInPatterns) {
    XmlDocument doc;
    ASSERT_TRUE(doc.loadXml("<a xmlns:p='urn:p'><p:b/></a>"));
    EXPECT_TRUE(doc.selectSingleNode("//p:b"));
    doc.setProperty("SelectionLanguage", "XPath");
    EXPECT_THROW(doc.selectNodes("//p:b"), XmlError);
    // The prefix in the expression need not be the one in the document: q is bound to urn:p, the
    // namespace of p:b, so //q:b finds that one element.
    doc.setProperty("SelectionNamespaces", "xmlns:q='urn:p'");
    EXPECT_EQ(doc.selectNodes("//q:b").length(), 1u);
}

// The prefixes are crossed: fdt means urn:one in the expression and urn:other in the document.
// Once fdt is bound, the namespace decides, so x:b matches and fdt:b does not. Matching by the
// written prefix would also give one node, so the count alone would not show the difference; the
// name does.
TEST(XmlSelectionTest, BoundPrefixMatchesByNamespaceNotByWrittenPrefix) {
    XmlDocument doc;
    ASSERT_TRUE(doc.loadXml("<a xmlns:x='urn:one' xmlns:fdt='urn:other'><x:b/><fdt:b/></a>"));
    doc.setProperty("SelectionNamespaces", "xmlns:fdt='urn:one'");
    XmlNodeList nodes = doc.selectNodes("//fdt:b");
    ASSERT_EQ(nodes.length(), 1u);
    EXPECT_EQ(nodes.item(0).nodeName(), "x:b");
}

TEST(XmlSelectionTest, TheSamePatternFollowsChangedNamespacesLanguageAndDocument) {
    // Compiled patterns and the document's XPath context are kept between selections: the same text
    // must still answer for the namespaces, the language and the document of each selection.
    XmlDocument doc;
    // urn:one holds one b, urn:two holds two and urn:three one, the last written with the prefix
    // p. The different counts make a binding kept from the first case visible in the second. The p
    // of the document belongs to a namespace that neither binding in the loop names.
    ASSERT_TRUE(doc.loadXml("<a xmlns:x='urn:one' xmlns:y='urn:two'><x:b/><y:b/><y:b/><p:b xmlns:p='urn:three'/></a>"));
    doc.setProperty("SelectionLanguage", "XPath");
    struct Case {
        const char* namespaces;
        std::size_t found;
    };
    // The third case repeats the first: after 1 and 2 nodes the count has to come back to 1, so
    // what was compiled for urn:two must not answer for urn:one.
    for (const Case& c : {Case{"xmlns:p='urn:one'", 1}, Case{"xmlns:p='urn:two'", 2}, Case{"xmlns:p='urn:one'", 1}}) {
        SCOPED_TRACE(c.namespaces);
        doc.setProperty("SelectionNamespaces", c.namespaces);
        EXPECT_EQ(doc.selectNodes("//p:b").length(), c.found);
    }
    // Unbound again: an XSL Pattern matches the prefix as written, XPath refuses it.
    doc.setProperty("SelectionNamespaces", "");
    // The empty value has taken back the binding set in the loop. The language is still XPath, so
    // the prefix p has no meaning now and the selection throws, although the same text gave a node
    // just before.
    EXPECT_THROW(doc.selectNodes("//p:b"), XmlError);
    doc.setProperty("SelectionLanguage", "XSLPattern");
    // Back in patterns and with no binding, p:b is matched as written. That is the one element in
    // urn:three; x:b and y:b do not count, whatever the earlier bindings said.
    EXPECT_EQ(doc.selectNodes("//p:b").length(), 1u);

    // A second document with settings of its own: it starts with patterns and no bound prefix.
    // Both its b elements are written p:b, in two different namespaces, and count as 2 because the
    // prefix alone is compared.
    XmlDocument other;
    ASSERT_TRUE(other.loadXml("<a><p:b xmlns:p='urn:three'/><p:b xmlns:p='urn:four'/></a>"));
    EXPECT_EQ(other.selectNodes("//p:b").length(), 2u);
    // Asks the first document again after the same text was run on the other one. It has to answer
    // for its own tree, with 1, not with the 2 just found.
    EXPECT_EQ(doc.selectNodes("//p:b").length(), 1u);
}

// In a pattern, a name without a prefix means how the element is written, not the namespace it is
// in. The cases vary where the namespace comes from; a search for b in one fixed namespace would
// go wrong where the b elements lie in different ones, such as urn:d and urn:e.
TEST(XmlSelectionTest, ANameWithoutPrefixFindsWhatIsWrittenWithoutPrefixInEveryKindOfDocument) {
    struct Case {
        const char* document;
        std::size_t found;
    };
    // In the third case d:b shares the namespace of the plain b but is written with a prefix,
    // which leaves 1. In the last case p:b is passed over, while the b inside p:c counts although
    // it lies in the very namespace that p names: 2 together with the plain one.
    const Case cases[] = {
        {"<a><b/><c><b/></c></a>", 2},                                              // no namespace
        {"<a xmlns='urn:d'><b/><c><b/></c></a>", 2},                                // one default namespace
        {"<a xmlns='urn:d' xmlns:d='urn:d'><b/><d:b/></a>", 1},                     // the same namespace with a prefix
        {"<a xmlns='urn:d'><b/><c xmlns=''><b/></c></a>", 2},                       // default namespace undone
        {"<a xmlns='urn:d'><b/><c xmlns='urn:e'><b/></c></a>", 2},                  // two default namespaces
        {"<a xmlns:p='urn:p'><p:b/><b/><p:c><b xmlns='urn:p'/></p:c></a>", 2},      // prefixed and default alike
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.document);
        XmlDocument doc;
        ASSERT_TRUE(doc.loadXml(c.document));
        EXPECT_EQ(doc.selectNodes("//b").length(), c.found);
        EXPECT_EQ(doc.selectNodes("/a/*/b | /a/b").length(), c.found);
    }
}

// The document loads and has a b, so the refusals come from the expression or the value, not from
// an empty tree. Wrong input is answered with XmlError; an empty list would look just like a
// selection without a match.
TEST(XmlSelectionTest, MalformedExpressionsAndValuesAreRefused) {
    XmlDocument doc;
    ASSERT_TRUE(doc.loadXml("<a><b/></a>"));
    // Four are cut short or empty: a predicate left open, no text at all, an attribute without a
    // name, a path without a step. The last is well formed in XPath but yields a number, which
    // gives selectNodes no nodes to return.
    for (const char* bad : {"//b[", "", "//@", "///", "count(//b)"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(doc.selectNodes(bad), XmlError);
    }
    // A declaration that stops before its quoted URI is an error, unlike a wholly empty value,
    // which is accepted and clears the bindings.
    EXPECT_THROW(doc.setProperty("SelectionNamespaces", "xmlns:p="), XmlError);
    EXPECT_THROW(doc.setProperty("SelectionLanguage", "XQuery"), XmlError);
    EXPECT_THROW(doc.setProperty("NoSuchProperty", "x"), XmlError);
}

// Words such as and, or and div are operators only where an operand stands before them. At the
// start of a step, as after //, they are element names, so what came before decides how the same
// word is read.
TEST(XmlSelectionTest, NamesThatLookLikeOperatorsAreStillNames) {
    XmlDocument doc;
    ASSERT_TRUE(doc.loadXml("<r><and n='1'/><div n='2'/><or/></r>"));
    EXPECT_EQ(doc.selectNodes("//and | //div").length(), 2u);
    // Between two comparisons the word or is an operator: the element and has n 1 and div has n 2,
    // which makes 2 nodes. The element named or has no n and is not matched.
    EXPECT_EQ(doc.selectNodes("//*[@n=1 or @n=2]").length(), 2u);
    // The first star is a wildcard; the second stands after an operand and multiplies. For div 2 *
    // 2 = 4 holds, for the element and it is 1 * 2 = 2, so 1 node is left.
    EXPECT_EQ(doc.selectNodes("//*[@n * 2 = 4]").length(), 1u);
    // Patterns count from 0, so [2] is the third child, the element named or; in XPath it would be
    // div.
    EXPECT_EQ(doc.selectNodes("/r/*[2]").length(), 1u);
    EXPECT_EQ(doc.selectSingleNode("/r/*[2]").nodeName(), "or");
}

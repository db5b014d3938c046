/*
 * Checks what a document keeps and reports beyond its tree: properties that outlast a load, the
 * namespaces list, a tree built by hand, and validate() when schemas are missing. The namespaces
 * list does not follow from xmlns declarations, so it stays empty for the documents here that are
 * not validated.
 */
#include "platform/msxml/XdrSchemaCollection.h"
#include "platform/msxml/XmlConstants.h"
#include "platform/msxml/XmlDocument.h"
#include "platform/msxml/XmlError.h"

#include <gtest/gtest.h>

using namespace msxml;

TEST(XmlDocumentTest, PropertiesKeepTheirValuesAcrossLoads) {
    XmlDocument doc;
    EXPECT_EQ(doc.getProperty("SelectionLanguage"), "XSLPattern");
    EXPECT_EQ(doc.getProperty("SelectionNamespaces"), "");
    EXPECT_FALSE(doc.preserveWhiteSpace());
    EXPECT_TRUE(doc.validateOnParse());
    doc.setProperty("SelectionNamespaces", "xmlns:fdt='x-schema:B.xml' xmlns:x=\"urn:x\" ");
    ASSERT_TRUE(doc.loadXml("<r xmlns='x-schema:B.xml'><i/></r>"));
    EXPECT_EQ(doc.getProperty("SelectionNamespaces"), "xmlns:fdt='x-schema:B.xml' xmlns:x=\"urn:x\" ");
    // The text declares no fdt prefix; it comes from the property, and i matches through the
    // default namespace it inherits from r.
    EXPECT_EQ(doc.selectNodes("//fdt:i").length(), 1u);
    // A refused value leaves the old one.
    EXPECT_THROW(doc.setProperty("SelectionNamespaces", "fdt='x'"), XmlError);
    EXPECT_EQ(doc.selectNodes("//fdt:i").length(), 1u);
}

TEST(XmlDocumentTest, DeclaredNamespacesAloneAreNotTheDocumentsNamespaces) {
    // Without validation a document names no namespaces, whatever it declares: a kind check on
    // its namespaces must not pass on the declarations alone.
    XmlDocument doc;
    ASSERT_TRUE(doc.loadXml("<FDT xmlns='x-schema:P.xml' xmlns:fdt='x-schema:D.xml'><a xmlns:q='urn:q'/></FDT>"));
    EXPECT_TRUE(doc.namespaces().empty());
    XmlDocument built;
    built.setDocumentElement(built.createNode(XmlNodeType::Element, "FDT", "x-schema:P.xml"));
    EXPECT_TRUE(built.namespaces().empty());
}

TEST(XmlDocumentTest, BuildingFromAnEmptyDocument) {
    XmlDocument doc;
    EXPECT_FALSE(doc.documentElement());
    XmlNode root = doc.setDocumentElement(doc.createElement("Root"));
    doc.asNode().insertBefore(doc.createProcessingInstruction("xml", "version=\"1.0\""), root);
    root.appendChild(doc.createComment("c"));
    // Replaces Root in the tree, keeps the processing instruction before it, and leaves the root
    // handle with its detached element.
    XmlNode other = doc.setDocumentElement(doc.createElement("Other"));
    EXPECT_EQ(other.nodeName(), "Other");
    EXPECT_EQ(doc.xml(), "<?xml version=\"1.0\"?>\r\n<Other/>\r\n");
    EXPECT_EQ(root.xml(), "<Root><!--c--></Root>");
}

TEST(XmlDocumentTest, ValidateWithoutSchemasSaysSo) {
    XmlDocument doc;
    ASSERT_TRUE(doc.loadXml("<a/>"));
    EXPECT_EQ(doc.validate().errorCode, kValidationSchemaMissing);
    doc.setSchemas(std::make_shared<XdrSchemaCollection>());
    // An empty collection passes where no collection at all is an error.
    EXPECT_FALSE(doc.validate().failed());
}

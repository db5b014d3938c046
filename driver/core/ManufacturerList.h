#pragma once
// The manufacturer list "PNO_ManufIDlist.txt" beside the driver program: per line, TAB-ended fields,
// the first the manufacturer id as decimal text and the following ones that manufacturer's texts (the
// name first). Loaded on the first lookup into a tree "Manuf ID list" (one child per id, its texts as
// its children in file order); a file that cannot be read leaves the list empty.
#include "driver/common/StorageNode.h"

#include <filesystem>
#include <memory>
#include <string>

namespace quandrix {

inline constexpr std::string_view ManufacturerListFile = "PNO_ManufIDlist.txt";

class ManufacturerList {
public:
    // The list file beside the driver program.
    ManufacturerList();
    explicit ManufacturerList(std::filesystem::path file);

    // 0 with the text number `textNumber` (0 = the name) of the manufacturer; -1 when the file cannot
    // be read, the id is not listed or has fewer texts.
    int ManufacturerName(unsigned id, unsigned textNumber, std::string& text);
    void DeleteManufacturerList() { list_.reset(); }

private:
    void Load();

    std::filesystem::path file_;
    std::unique_ptr<StorageNode> list_;
};

} // namespace quandrix

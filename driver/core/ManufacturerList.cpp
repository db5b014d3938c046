/*
 * Builds a two-level tree from a TAB-separated text file and answers lookups from it. The first
 * ManufacturerName call triggers Load; DeleteManufacturerList drops the tree, so the next lookup
 * reads the file again.
 */
#include "driver/core/ManufacturerList.h"

#include "driver/common/DriverUtilities.h"

#include <fstream>

namespace quandrix {

namespace {

constexpr std::string_view ListName = "Manuf ID list";
// A longer line is taken up to here; the rest of it is skipped.
constexpr std::size_t MaxLineLength = 3999;

} // namespace

ManufacturerList::ManufacturerList() : ManufacturerList(ProgramFilePath(ManufacturerListFile))
{
}

ManufacturerList::ManufacturerList(std::filesystem::path file) : file_(std::move(file))
{
}

void ManufacturerList::Load()
{
    // Set before the file is opened: after a failed open list_ is non-null, so later lookups
    // return -1 without trying the file again.
    list_ = std::make_unique<StorageNode>(ListName);
    std::ifstream in(file_, std::ios::binary);
    if (!in)
        return;
    for (std::string line; std::getline(in, line);) {
        std::erase_if(line, [](char c) { return c == '\r' || c == '\n'; });
        if (line.size() > MaxLineLength)
            line.resize(MaxLineLength);
        StorageNode* manufacturer = nullptr;
        // Only fields ended by a TAB count: text after the last TAB is not taken.
        for (std::size_t start = 0, tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1) {
            const std::string_view field = std::string_view(line).substr(start, tab - start);
            if (manufacturer == nullptr) {
                // A repeated id reuses its node, so the texts of its later lines are numbered
                // after the earlier ones.
                manufacturer = list_->FindChild(field);
                if (manufacturer == nullptr)
                    manufacturer = list_->AddNamedChild(field);
            } else {
                manufacturer->AddNamedChild(field);
            }
        }
    }
}

int ManufacturerList::ManufacturerName(unsigned id, unsigned textNumber, std::string& text)
{
    if (!list_)
        Load();
    // Plain decimal without padding: id 42 looks for "42". On -1 `text` keeps its old content.
    const StorageNode* manufacturer = list_->FindChild(std::to_string(id));
    const StorageNode* entry = manufacturer != nullptr ? manufacturer->ChildAt(textNumber) : nullptr;
    if (entry == nullptr)
        return -1;
    text = entry->GetName();
    return 0;
}

} // namespace quandrix

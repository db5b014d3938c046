#include "gsd/Wendelorer.h"

#include "gsd/GsdLineReader.h"
#include "gsd/GsdTexts.h"
#include "platform/vcl/AtomicFile.h"

#include <cstdio>
#include <fstream>

namespace wendelor {

namespace {

// Pieces the file is read in; a line is refused as soon as it passes the limit, so memory stays
// bounded by the limits whatever the file holds.
constexpr std::size_t kReadPieceSize = 64 * 1024;

} // namespace

int Wendelorer::ReadGsdFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return -1;
    GsdLineReader reader(kMaxLineLength, kMaxLineCount);
    std::string piece(kReadPieceSize, '\0');
    while (file) {
        file.read(piece.data(), static_cast<std::streamsize>(piece.size()));
        if (!reader.Feed(std::string_view(piece.data(), static_cast<std::size_t>(file.gcount())))) {
            Report(reader.RefusalText());
            return -1;
        }
    }
    if (file.bad())
        return -1;
    if (!reader.Finish()) {
        Report(reader.RefusalText());
        return -1;
    }
    lines_ = reader.TakeLines();
    return 0;
}

int Wendelorer::ReadGsdText(std::string_view bytes)
{
    GsdLineReader reader(kMaxLineLength, kMaxLineCount);
    if (!reader.Feed(bytes) || !reader.Finish()) {
        Report(reader.RefusalText());
        return -1;
    }
    lines_ = reader.TakeLines();
    return 0;
}

int Wendelorer::ConvertGsd()
{
    const int paLine = FindLine(pattern::kPaBaudRate);
    if (paLine < 0) {
        Report(kNotPaGsd);
        return -1;
    }
    if (FindLine(pattern::kConvertedMarker) >= 0) {
        Report(kAlreadyConverted);
        return -1;
    }

    CommentOutLine(paLine);
    InsertLine(paLine, std::string(line::kPaBaudRateOff), InsertAfter | AppendAdded);
    // Deliberately not moved by the lines the next steps put in above it, so the output keeps the
    // converter's established layout: the DP baud rates then stand that many lines higher.
    const int baudRatePosition = paLine + 1;

    const auto replaceFirst = [this](std::string_view keyword, std::string replacement) {
        const int index = CommentOutFirst(keyword);
        if (index >= 0)
            InsertLine(index, std::move(replacement), InsertAfter | AppendAdded);
    };
    replaceFirst(pattern::kFreezeMode, std::string(line::kFreezeModeOff));
    replaceFirst(pattern::kSyncMode, std::string(line::kSyncModeOff));

    // The quoted value is read before the line is commented out and used for the new line.
    if (const int index = CommentOutFirst(pattern::kModelName); index >= 0)
        InsertLine(index, std::string(line::kModelNamePrefix) + parser_.Result(0) + "\"", InsertAfter | AppendAdded);
    if (const int index = CommentOutFirst(pattern::kRevision); index >= 0)
        InsertLine(index, std::string(line::kRevisionPrefix) + parser_.Result(0) + "\"", InsertAfter | AppendAdded);

    if (FindLine(pattern::kIdentNumber) >= 0)
        identNumber_ = static_cast<int>(parser_.ResultNumber(0));

    replaceFirst(pattern::kMinSlaveInterval, std::string(line::kMinSlaveInterval));

    for (const std::string_view keyword : pattern::kDpBaudRates)
        CommentOutFirst(keyword);
    InsertAfterEach(baudRatePosition, line::kDpBaudRates);

    for (const std::string_view keyword : pattern::kMaxTsdr)
        CommentOutFirst(keyword);
    InsertAfterEach(baudRatePosition + static_cast<int>(line::kDpBaudRates.size()), line::kMaxTsdr);

    // The second block is looked for after the first is commented out, so its end line is the next
    // one still in force.
    CommentOutBlock(pattern::kPhysicalInterface0);
    CommentOutBlock(pattern::kPhysicalInterface1);

    InsertLine(0, std::string(kConvertedMarker), 0);
    return 0;
}

std::string Wendelorer::GsdText() const
{
    std::string text;
    for (const std::string& line : lines_) {
        text += line;
        text += "\r\n";
    }
    return text;
}

int Wendelorer::WriteGsdFile(const std::filesystem::path& path) const
{
    // A file the user chose to replace keeps its old content until the new one is whole on disk.
    const std::string text = GsdText();
    return vcl::WriteFileAtomically(path, text, nullptr, vcl::NewFile::Ordinary) ? 0 : -1;
}

int Wendelorer::FindLine(std::string_view pattern)
{
    for (std::size_t index = 0; index < lines_.size(); ++index)
        if (parser_.Parse(lines_[index], pattern) == 0)
            return static_cast<int>(index);
    return -1;
}

int Wendelorer::InsertLine(int index, std::string text, int flags)
{
    if (index < 0 || index >= LineCount())
        return -1;
    if (flags & AppendAdded)
        text += kAddedSuffix;
    const int at = (flags & InsertAfter) ? index + 1 : index;
    lines_.insert(lines_.begin() + at, std::move(text));
    return 0;
}

int Wendelorer::CommentOutLine(int index)
{
    if (index < 0 || index >= LineCount())
        return -1;
    if (index == 0)
        return 0;
    std::string& line = lines_[static_cast<std::size_t>(index)];
    line = ";" + line + " " + std::string(kAdaptedSuffix);
    return 0;
}

int Wendelorer::CommentOutFirst(std::string_view pattern)
{
    const int index = FindLine(pattern);
    if (index >= 0)
        CommentOutLine(index);
    return index;
}

std::string Wendelorer::OutputFileName(int identNumber)
{
    char name[32];
    std::snprintf(name, sizeof name, kOutputNameFormat, static_cast<unsigned>(identNumber));
    return name;
}

void Wendelorer::Report(std::string_view text) const
{
    if (sink_)
        sink_(kErrorCaption, text);
}

template <std::size_t N>
void Wendelorer::InsertAfterEach(int index, const std::array<std::string_view, N>& lines)
{
    for (std::size_t i = 0; i < N; ++i)
        InsertLine(index + static_cast<int>(i), std::string(lines[i]), InsertAfter | AppendAdded);
}

void Wendelorer::CommentOutBlock(std::string_view beginPattern)
{
    const int begin = FindLine(beginPattern);
    if (begin < 0)
        return;
    const int end = FindLine(pattern::kEndPhysicalInterface);
    for (int index = begin; index <= end; ++index)
        CommentOutLine(index);
}

} // namespace wendelor

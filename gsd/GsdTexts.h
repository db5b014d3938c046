#pragma once
// The converter's fixed texts: the patterns it looks for, the lines it puts in, its messages and the
// limits of what it reads. The GSD files the devices' vendors ship use these keywords verbatim; the
// patterns are prefix matches, so whatever follows a keyword on its line does not matter.
#include <array>
#include <cstddef>
#include <string_view>

namespace wendelor {

inline constexpr const char* kFormCaption = "GSD Converter V0.3";
inline constexpr const char* kConvertCaption = "Convert GSD (single file)";
inline constexpr const char* kCloseCaption = "Close";
inline constexpr const char* kFormFont = "Tahoma";
inline constexpr int kFormClientWidth = 276;
inline constexpr int kFormClientHeight = 127;

// The open dialog shows GSD files only; the save dialog offers all files as well. A dialog shows a
// filter as its description followed by its pattern in brackets.
inline constexpr const char* kDefaultSuffix = "gsd";
inline constexpr const char* kOpenFilter = "*.gs?";
inline constexpr const char* kSaveFilterGsd = "GSD files (*.gs?)";
inline constexpr const char* kSaveFilterAll = "All files (*)";

// The proposed output name, built from the device identifier of the converted file.
inline constexpr const char* kOutputNameFormat = "ZEV_%04X.GSD";
// Time the window waits between converting and asking for the output name.
inline constexpr int kWaitBeforeSaveMs = 2000;
// How often the window looks at the clock during that wait; it paints and answers in between.
inline constexpr int kWaitPollMs = 50;

inline constexpr const char* kErrorCaption = "Error";
inline constexpr const char* kNotPaGsd = "The GSD file does not appear to be a Profibus PA GSD. Conversion is aborted";
inline constexpr const char* kAlreadyConverted = "The GSD file has already been converted. Conversion is aborted";
inline constexpr const char* kUnableToWrite = "Unable to write file %1";
// Reading refuses a file beyond the converter's limits instead of splitting or dropping lines.
inline constexpr const char* kLineTooLong = "Line %d of the GSD file is longer than %d characters. The file is not read";
inline constexpr const char* kTooManyLines = "The GSD file has more than %d lines. The file is not read";

inline constexpr std::size_t kMaxLineLength = 998;
inline constexpr std::size_t kMaxLineCount = 100000;

// Markers the converter appends to the lines it comments out and to the lines it adds.
inline constexpr std::string_view kAdaptedSuffix = " ;Adapted";
inline constexpr std::string_view kAddedSuffix = ";Added";
inline constexpr std::string_view kConvertedMarker = ";GSD has been converted with GSD converter V0.3";

namespace pattern {
inline constexpr std::string_view kPaBaudRate = "31.25_supp[<WS>]=[<WS>]1";
inline constexpr std::string_view kConvertedMarker = ";GSD has been converted with GSD converter";
inline constexpr std::string_view kFreezeMode = "Freeze_Mode_supp[<WS>]=";
inline constexpr std::string_view kSyncMode = "Sync_Mode_supp[<WS>]=";
inline constexpr std::string_view kModelName = "Model_Name[<WS>]=[<WS>]<QuotedString>";
inline constexpr std::string_view kRevision = "Revision[<WS>]=[<WS>]<QuotedString>";
inline constexpr std::string_view kIdentNumber = "Ident_Number[<WS>]=[<WS>]<Unsigned16>";
inline constexpr std::string_view kMinSlaveInterval = "Min_Slave_Intervall[<WS>]=";
inline constexpr std::string_view kPhysicalInterface0 = "Physical_Interface[<WS>]=[<WS>]0";
inline constexpr std::string_view kPhysicalInterface1 = "Physical_Interface[<WS>]=[<WS>]1";
inline constexpr std::string_view kEndPhysicalInterface = "End_Physical_Interface";

inline constexpr std::array<std::string_view, 10> kDpBaudRates = {
    "9.6_supp[<WS>]=",   "19.2_supp[<WS>]=", "45.45_supp[<WS>]=", "93.75_supp[<WS>]=", "187.5_supp[<WS>]=",
    "500_supp[<WS>]=",   "1.5M_supp[<WS>]=", "3M_supp[<WS>]=",    "6M_supp[<WS>]=",    "12M_supp[<WS>]="};

inline constexpr std::array<std::string_view, 11> kMaxTsdr = {
    "MaxTsdr_31.25[<WS>]=", "MaxTsdr_9.6[<WS>]=", "MaxTsdr_19.2[<WS>]=", "MaxTsdr_45.45[<WS>]=",
    "MaxTsdr_93.75[<WS>]=", "MaxTsdr_187.5[<WS>]=", "MaxTsdr_500[<WS>]=", "MaxTsdr_1.5M[<WS>]=",
    "MaxTsdr_3M[<WS>]=",    "MaxTsdr_6M[<WS>]=",    "MaxTsdr_12M[<WS>]="};
} // namespace pattern

namespace line {
inline constexpr std::string_view kPaBaudRateOff = "31.25_supp = 0";
inline constexpr std::string_view kFreezeModeOff = "Freeze_Mode_supp = 0";
inline constexpr std::string_view kSyncModeOff = "Sync_Mode_supp = 0";
inline constexpr std::string_view kModelNamePrefix = "Model_Name = \"ZEV ";
inline constexpr std::string_view kRevisionPrefix = "Revision = \"ZEV ";
inline constexpr std::string_view kMinSlaveInterval = "Min_Slave_Intervall = 1";

inline constexpr std::array<std::string_view, 10> kDpBaudRates = {
    "9.6_supp=1", "19.2_supp=1", "45.45_supp=1", "93.75_supp=1", "187.5_supp=1",
    "500_supp=1", "1.5M_supp=1", "3M_supp=1",    "6M_supp=1",    "12M_supp=1"};

// The maximum station delay for each DP baud rate, in bit times.
inline constexpr std::array<std::string_view, 10> kMaxTsdr = {
    "MaxTsdr_9.6=60",   "MaxTsdr_19.2=60", "MaxTsdr_45.45=250", "MaxTsdr_93.75=60", "MaxTsdr_187.5=60",
    "MaxTsdr_500=100",  "MaxTsdr_1.5M=150", "MaxTsdr_3M=250",   "MaxTsdr_6M=450",   "MaxTsdr_12M=800"};
} // namespace line

} // namespace wendelor

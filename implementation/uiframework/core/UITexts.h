/*
 * Ties each text number to its English default. CTextProvider builds the DTM key from the prefix
 * and the number, and copies the rows into its lookup table when the first provider is
 * constructed. The numbers are therefore part of what the DTM is asked for: changing one asks for
 * a different text.
 */
#pragma once
// The framework's numbered texts (asked of the DTM as "UI_TEXT_<n>") with their English defaults,
// and the other fixed texts of the framework.
#include <string_view>

namespace uiframework::texts {

inline constexpr std::u16string_view kNumberedKeyPrefix = u"UI_TEXT_";
inline constexpr std::u16string_view kFunctionCallSchema = u"x-schema:DTMFunctionCallSchema.xml";

// Names for numbers used in code. Not every row below has one: 18, 19, 21 and 28 to 32 exist only
// in the table.
enum TextNumber : int {
    Connected = 0,
    Disconnected = 1,
    ValidModified = 3,
    InvalidModified = 4,
    AllDataLoaded = 5,
    DataSetDefault = 6,
    CommunicationInProgress = 7,
    SourceDataSet = 8,
    SourceDataSetLocked = 9,
    SourceDevice = 10,
    SourceDeviceLocked = 11,
    StatusFailure = 13,
    StatusFunctionalCheck = 14,
    StatusOffSpecification = 15,
    StatusMaintenanceRequired = 16,
    StatusOk = 17,
    NumericRange = 20,
    NotWholeNumber = 22,
    NotFloatingNumber = 23,
    NotDivisible = 24,
    ModifiedInDevice = 25,
    DirectMode = 26,
    ButtonDisabled = 27,
};

struct DefaultText {
    int number;
    std::u16string_view text;
};

// The number finds a row, not its position, so gaps such as 2 and 12 do no harm. Numbers must be
// unique, because the provider keeps the first row of a duplicate. The validators replace {min},
// {max} and {step} literally and only once each, so a placeholder must keep its spelling and
// appear once.
inline constexpr DefaultText kDefaultTexts[] = {
    {0, u"Connected"},
    {1, u"Disconnected"},
    {3, u"ValidModified"},
    {4, u"InvalidModified"},
    {5, u"AllDataLoaded"},
    {6, u"Default"},
    {7, u"Communication with device is in progress"},
    {8, u"Data set"},
    {9, u"Data set locked"},
    {10, u"Device"},
    {11, u"Device locked"},
    {13, u"Failure"},
    {14, u"Functional check"},
    {15, u"Off specification"},
    {16, u"Maintenance required"},
    {17, u"OK"},
    {18, u"Diagnosis deactivated"},
    {19, u"Unknown validation error"},
    {20, u"Numeric value must be within {min} and {max}"},
    {21, u"String length must be within {min} and {max}"},
    {22, u"Input is not a valid whole number"},
    {23, u"Input is not a valid floating number"},
    {24, u"Input value must be divisible by {step}"},
    {25, u"Data modified in device"},
    {26, u"Direct mode"},
    {27, u"This button is currently disabled!"},
    {28, u"Value is not available!"},
    {29, u"This value is read from device periodically!"},
    {30, u"This value is modified!"},
    {31, u"Collapse"},
    {32, u"Expand"},
};

} // namespace uiframework::texts

#pragma once
// Names, paths and numbers of the layout description, of control elements and of the controls'
// arrangement.
#include <string_view>

namespace uiframework::layout {

// Layout description.
inline constexpr const char* kNavigationEntries = "//NavigationArea/Entry";
inline constexpr const char* kNavigationHide = "//NavigationArea/@hide";
inline constexpr const char* kSubEntries = "./Entry";
inline constexpr const char* kApplicationArea = "//ApplicationArea";
inline constexpr const char* kTabPages = "./GenericView";
inline constexpr const char* kChildLabels = "./*/@label";
inline constexpr std::string_view kGenericView = "GenericView";
inline constexpr std::string_view kTabbedContainer = "TabbedContainer";
inline constexpr std::u16string_view kDefaultPageCaption = u"GenericView";

inline constexpr std::u16string_view kSingleColumnLayout = u"SingleColumnLayout";
inline constexpr std::u16string_view kDoubleColumnLayout = u"DoubleColumnLayout";
inline constexpr std::u16string_view kDummyLayout = u"DummyLayout";

// Pixels of the layout managers.
inline constexpr int kMargin = 8;
inline constexpr int kColumnGap = 40;      // from the widest left item to the right column
inline constexpr int kDividerOffset = 24;  // from the widest left item to the divider line

// Dialog templates of the views.
inline constexpr int kGenericViewTemplate = 106;
inline constexpr int kGenericTabbedPageTemplate = 111;
inline constexpr int kTabbedViewTemplate = 112;

// The label column's width while no view asks for another.
inline constexpr int kDefaultLabelWidth = 160;

// Control type names (element names of a view's children).
inline constexpr std::u16string_view kTextControl = u"FdtTextControl";
inline constexpr std::u16string_view kPackedAsciiControl = u"FdtPackedAsciiControl";
inline constexpr std::u16string_view kButtonControl = u"FdtButtonControl";
inline constexpr std::u16string_view kComboBoxControl = u"FdtComboBoxControl";
inline constexpr std::u16string_view kImageControl = u"FdtImageControl";
inline constexpr std::u16string_view kBitEnumeratedControl = u"FdtBitEnumeratedControl";
inline constexpr std::u16string_view kCaptionControl = u"FdtCaptionControl";
inline constexpr std::u16string_view kStaticTextControl = u"FdtStaticTextControl";
inline constexpr std::u16string_view kOptionControl = u"FdtOptionControl";
inline constexpr std::u16string_view kIPAddressControl = u"FdtIPAddressControl";
inline constexpr std::u16string_view kNumericControl = u"FdtNumericControl";

} // namespace uiframework::layout

namespace uiframework {

// The width of the label column that controls take when they are constructed. A view with
// "autoSizeLables" changes it while its controls are built and puts the earlier value back after.
extern int g_labelWidth;

} // namespace uiframework

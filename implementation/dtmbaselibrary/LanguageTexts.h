#pragma once
// The language table's fixed texts: the shape of the XML language file (the marker of a missing
// text is the one the DTM's GetText answers, fdt::kMissingTextMarker).
//
//   <languages><language lcid="1033" code="en"/>...</languages>
//   <anyName key="KEY"><locale code="en">text</locale>...</anyName>   (anywhere in the document)

namespace languagetexts {

inline constexpr const char* kLanguageCodeQueryHead = "//languages/language[@lcid='";
inline constexpr const char* kLanguageCodeQueryTail = "']/@code";
inline constexpr const char* kLocaleQuery = "//locale";
inline constexpr const char* kCodeAttribute = "code";
inline constexpr const char* kKeyAttribute = "key";

} // namespace languagetexts

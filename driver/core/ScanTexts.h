#pragma once
// Constants of the slave scan and the station-address change: service access points, FDL statuses,
// how long an FDL answer is awaited, the scan's own DP-V1 connection, its log line and the profile
// parameter tables of the PA scan.
#include "driver/core/PaDecoding.h"

#include <chrono>
#include <cstdint>
#include <span>
#include <string_view>

namespace quandrix {

namespace fdl {
inline constexpr std::uint8_t SapMaster = 62;       // the requesting master's SAP
inline constexpr std::uint8_t SapDiagnosis = 60;    // DP Slave_Diag
inline constexpr std::uint8_t SapSetSlaveAdd = 55;  // DP Set_Slave_Add
inline constexpr std::uint8_t ServiceByte = 1;      // both service bytes of the scan's telegrams
inline constexpr std::uint32_t StatusNoAnswer = 100; // no station answered at that address
inline constexpr std::size_t DataRoom = 244;         // data bytes an FDL telegram carries
inline constexpr std::size_t AnswerRoom = 255;       // data bytes kept of an answer
inline constexpr std::size_t DiagnosisBytes = 6;     // station status 1..3, master, ident number
inline constexpr std::size_t DiagnosisMasterByte = 3;
inline constexpr std::uint8_t NoMaster = 255;
inline constexpr std::uint8_t AddressLocked = 255;   // No_Add_Chg of Set_Slave_Add
// How long a procedure awaits the answer to its telegram: the send time-out the scan gives the head
// station for its DP-V1 requests (500 in units of 10 ms). A telegram that is only slow is answered
// well within it: at 9600 bit/s even a full token rotation (Ttr 20000 bit times) takes about 2.1 s.
inline constexpr std::chrono::milliseconds AnswerWait {5000};
// When an answer not yet come counts as lost: as long again after its procedure gave up, in which
// an answer that is late is still recognised and dropped without closing the connection.
inline constexpr std::chrono::milliseconds AnswerLost = 2 * AnswerWait;
// The traffic-log line and the reason of the close when an FDL answer counts as lost.
inline constexpr std::string_view AnswerLostLine = "FDL answer lost: closing the connection to the head station";
inline constexpr std::string_view AnswerLostReason = "FDL answer lost";
} // namespace fdl

namespace scan {
inline constexpr int ModeBasic = 0;
inline constexpr int ModeAdvanced = 1;
inline constexpr int ModeTopo = 2;
// The user reference of the scan's own connection: above every client's.
inline constexpr std::uint32_t OwnUserReference = 65536;
inline constexpr std::uint32_t SendTimeout = 500;
inline constexpr std::uint8_t DirectorySlot = 1;
inline constexpr std::uint8_t DirectoryHeaderIndex = 0;
inline constexpr unsigned DefaultDirectoryObjects = 13;
inline constexpr std::size_t DirectoryHeaderMinBytes = 12; // the header must hold more than 11 bytes
inline constexpr std::size_t DirectoryObjectsByte = 5;     // low byte of the number of directory objects
inline constexpr unsigned HighestIndex = 254;
inline constexpr std::string_view Placeholder = " ";
inline constexpr std::string_view StateLogLine = "ScanSlaveState addr=%u state=%u";

// How a read value becomes a text.
enum class Conversion : int { Value = 0, Manufacturer = 1, Profile = 2, ProfileRevision = 3, ParentClass = 4, None = 5 };

struct ProfileRow {
    std::string_view name;
    int blockKind;          // 0 physical, 1 transducer, 2 function block
    unsigned relativeIndex;
    Conversion conversion;
    std::uint32_t type;     // PROFIBUS data type of the value
    std::size_t length;     // expected length
};

inline constexpr ProfileRow AdvancedRows[] = {
    {"Tag", 0, 2, Conversion::Value, patype::VisibleString, 32},
    {"Manufacturer", 0, 10, Conversion::Manufacturer, patype::Unsigned16, 2},
    {"Device_ID", 0, 11, Conversion::Value, patype::VisibleString, 16},
    {"Software_Revision", 0, 8, Conversion::Value, patype::VisibleString, 16},
    {"Hardware_Revision", 0, 9, Conversion::Value, patype::VisibleString, 16},
    {"Device Ser_Nr", 0, 12, Conversion::Value, patype::VisibleString, 16},
};

inline constexpr ProfileRow TopoRows[] = {
    {"ProfilePA", 0, 0, Conversion::Profile, patype::BlockObject, 20},
    {"ProfileRevisionPA", 0, 0, Conversion::ProfileRevision, patype::BlockObject, 20},
    {"Manufacturer", 0, 10, Conversion::Value, patype::Unsigned16, 2},
    {"Device_ID", 0, 11, Conversion::Value, patype::VisibleString, 16},
    {"Software_Revision", 0, 8, Conversion::Value, patype::VisibleString, 16},
    {"Hardware_Revision", 0, 9, Conversion::Value, patype::VisibleString, 16},
    {"Tag", 0, 2, Conversion::None, patype::VisibleString, 16},
    {"ProfileSpecificTypePA", 1, 0, Conversion::ParentClass, patype::BlockObject, 20},
};

// The characters a visible string keeps; every other one is shown as '.'.
inline constexpr std::string_view VisibleCharacters =
    " abcdefghijklmnopqrstuvwxyz_.-ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+*/<>()[]{}!$%&?'^|=#;,:`~";
} // namespace scan

} // namespace quandrix

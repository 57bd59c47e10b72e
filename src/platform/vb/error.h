// Runtime errors: every stand-in layer raises the error numbers the program's
// routines test for, with the runtime's own description.
#pragma once

#include <stdexcept>
#include <string>

namespace vb {

// Error numbers the layers raise and the program's routines test.
namespace err {
inline constexpr int OutOfMemory = 7;
inline constexpr int SubscriptOutOfRange = 9;
inline constexpr int Overflow = 6;
inline constexpr int DivisionByZero = 11;
inline constexpr int TypeMismatch = 13;
inline constexpr int InvalidProcedureCall = 5;
inline constexpr int OutOfStackSpace = 28;
inline constexpr int BadFileNameOrNumber = 52;
inline constexpr int FileNotFound = 53;
inline constexpr int BadFileMode = 54;
inline constexpr int FileAlreadyOpen = 55;
inline constexpr int DeviceIOError = 57;
inline constexpr int FileAlreadyExists = 58;
inline constexpr int DiskFull = 61;
inline constexpr int InputPastEnd = 62;
inline constexpr int PermissionDenied = 70;
inline constexpr int PathFileAccessError = 75;
inline constexpr int PathNotFound = 76;
inline constexpr int ObjectVariableNotSet = 91;
inline constexpr int InvalidPatternString = 93;
inline constexpr int InvalidUseOfNull = 94;
inline constexpr int ControlArrayElementMissing = 340;
inline constexpr int ObjectNotAnArray = 339;
inline constexpr int CannotShowModal = 400;
inline constexpr int CannotLoadOrUnload = 364;
inline constexpr int ActiveXCannotCreate = 429;
inline constexpr int InvalidPropertyValue = 380;
inline constexpr int ObjectDoesNotSupport = 438;
inline constexpr int KeyAlreadyAssociated = 457;
inline constexpr int Cancel = 32755;
// Database engine
inline constexpr int UpdateWithoutEdit = 3020;
inline constexpr int NoCurrentRecord = 3021;
inline constexpr int DuplicateKey = 3022;
inline constexpr int DbFileNotFound = 3024;
inline constexpr int DbCorrupt = 3049;
inline constexpr int DbCannotOpen = 3051;
inline constexpr int DbAlreadyOpenExclusive = 3045;
inline constexpr int FieldTooSmall = 3163;
inline constexpr int RecordLocked = 3186;
inline constexpr int ChangedByAnother = 3197;
inline constexpr int LockedByAnother = 3260;
inline constexpr int ItemNotFound = 3265;
inline constexpr int NotADatabase = 3343;
inline constexpr int DbCorrupt2 = 3428;
inline constexpr int SyntaxError = 3075;
inline constexpr int TooFewParameters = 3061;
inline constexpr int TableExists = 3010;
inline constexpr int TableNotFound = 3078;
}  // namespace err

// The runtime's description for an error number ("Type mismatch", ...); an
// unknown number gives "Application-defined or object-defined error".
std::string ErrorText(int number);

class Error : public std::runtime_error {
public:
    explicit Error(int number, std::string description = {}, std::string source = {});
    int Number() const noexcept { return number_; }
    const std::string& Description() const noexcept { return description_; }
    const std::string& Source() const noexcept { return source_; }

private:
    int number_;
    std::string description_;
    std::string source_;
};

// Raises a runtime error; with no description the runtime's own text is used.
[[noreturn]] void Raise(int number, std::string description = {}, std::string source = {});

// Maps any exception to the runtime's error: a vb::Error as it is, bad_alloc
// to 7, out_of_range to 9, anything else to 5 with its message. Use inside a
// catch (...) block at a routine's boundary.
Error CurrentError();

}  // namespace vb

// Field types, recordset kinds and option flags of the database engine, with
// the numbers the program's routines pass around.
#pragma once

#include <cstdint>
#include <string>

namespace dao {

// Field types; the numbers are the engine's type codes.
enum class DataType : int {
    Boolean = 1,  // Yes/No: True, False or Null
    Byte = 2,
    Integer = 3,  // 16-bit
    Long = 4,     // 32-bit
    Currency = 5,
    Single = 6,
    Double = 7,
    Date = 8,     // a date value: days since 1899-12-30
    Binary = 9,
    Text = 10,    // at most Size characters
    LongBinary = 11,
    Memo = 12,    // text without a width
};

inline constexpr DataType dbBoolean = DataType::Boolean;
inline constexpr DataType dbByte = DataType::Byte;
inline constexpr DataType dbInteger = DataType::Integer;
inline constexpr DataType dbLong = DataType::Long;
inline constexpr DataType dbCurrency = DataType::Currency;
inline constexpr DataType dbSingle = DataType::Single;
inline constexpr DataType dbDouble = DataType::Double;
inline constexpr DataType dbDate = DataType::Date;
inline constexpr DataType dbText = DataType::Text;
inline constexpr DataType dbMemo = DataType::Memo;
inline constexpr DataType dbLongBinary = DataType::LongBinary;

// Recordset kinds. 0 lets the engine choose: a table recordset for a table
// name, a dynaset for a query.
enum RecordsetTypeEnum : int {
    dbOpenDefault = 0,
    dbOpenTable = 1,
    dbOpenDynaset = 2,
    dbOpenSnapshot = 4,
};

// Execute options.
inline constexpr int dbFailOnError = 128;

// What a field holds and how it is checked. Text sizes count characters.
struct FieldInfo {
    std::string name;
    DataType type = DataType::Text;
    int size = 255;                // Text width; fixed byte sizes for the others
    bool allowZeroLength = true;   // may a Text or Memo hold ""?
    bool required = false;         // may it hold Null?
    bool typed = true;             // false: a computed column, read as stored
};

// Error numbers the engine raises beside those vb::err names.
namespace err {
inline constexpr int ReservedError = 3000;
inline constexpr int InvalidArgument = 3001;
inline constexpr int ReadOnly = 3027;
inline constexpr int NoTransaction = 3034;
inline constexpr int DiskFull = 3035;
inline constexpr int DiskError = 3043;
inline constexpr int CannotExecuteSelect = 3065;
inline constexpr int UnknownFieldInExpression = 3070;
inline constexpr int SyntaxErrorInExpression = 3077;
inline constexpr int NotAValidBookmark = 3159;
inline constexpr int FieldCannotBeUpdated = 3164;
inline constexpr int RecordIsDeleted = 3167;
inline constexpr int DatabaseExists = 3204;
inline constexpr int InvalidOperation = 3219;
inline constexpr int NotSupported = 3251;
inline constexpr int NoFieldsDefined = 3264;
inline constexpr int FieldExists = 3191;
inline constexpr int RequiredIsNull = 3314;
inline constexpr int ZeroLengthNotAllowed = 3315;
inline constexpr int ValidationRule = 3317;
inline constexpr int TableDoesNotExist = 3376;
inline constexpr int ObjectInvalid = 3420;
inline constexpr int ConversionError = 3421;
}  // namespace err

}  // namespace dao

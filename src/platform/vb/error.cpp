/*
 * Carries numbered runtime errors as C++ exceptions and brings other exceptions into the same
 * form. Routines throw through Raise, and a catch block at a boundary calls CurrentError to get an
 * Error back by value. Both rely on the constructor, which takes the text from ErrorText when no
 * description is given.
 */
#include "platform/vb/error.h"

#include <exception>
#include <new>
#include <unordered_map>

namespace vb {

std::string ErrorText(int number) {
    // Built on the first call and kept from then on; the language makes this initialization happen
    // once even when threads race for it.
    static const std::unordered_map<int, const char*> texts = {
        {3, "Return without GoSub"},
        {5, "Invalid procedure call or argument"},
        {6, "Overflow"},
        {7, "Out of memory"},
        {9, "Subscript out of range"},
        {11, "Division by zero"},
        {13, "Type mismatch"},
        {28, "Out of stack space"},
        {52, "Bad file name or number"},
        {53, "File not found"},
        {54, "Bad file mode"},
        {55, "File already open"},
        {57, "Device I/O error"},
        {58, "File already exists"},
        {61, "Disk full"},
        {62, "Input past end of file"},
        {70, "Permission denied"},
        {75, "Path/File access error"},
        {76, "Path not found"},
        {91, "Object variable or With block variable not set"},
        {93, "Invalid pattern string"},
        {94, "Invalid use of Null"},
        {339, "Component not correctly registered or a file is missing"},
        {340, "Control array element does not exist"},
        {364, "Object was unloaded"},
        {380, "Invalid property value"},
        {400, "Form already displayed; can't show modally"},
        {429, "ActiveX component can't create object"},
        {438, "Object doesn't support this property or method"},
        {457, "This key is already associated with an element of this collection"},
        {32755, "Cancel was selected."},
        {3010, "Table already exists."},
        {3020, "Update or CancelUpdate without AddNew or Edit."},
        {3021, "No current record."},
        {3022, "The changes you requested to the table were not successful because they would create "
               "duplicate values in the index, primary key, or relationship."},
        {3024, "Could not find file."},
        {3045, "Could not use the file; file already in use."},
        {3049, "Cannot open database. It may not be a database that your application recognizes, "
               "or the file may be corrupt."},
        {3051, "The database engine cannot open the file. It is already opened exclusively by "
               "another user, or you need permission to view its data."},
        {3061, "Too few parameters."},
        {3075, "Syntax error in query expression."},
        {3078, "The database engine cannot find the input table or query."},
        {3163, "The field is too small to accept the amount of data you attempted to add."},
        {3186, "Could not save; currently locked by another user."},
        {3197, "The database engine stopped the process because you and another user are attempting "
               "to change the same data at the same time."},
        {3260, "Could not update; currently locked by another user."},
        {3265, "Item not found in this collection."},
        {3343, "Unrecognized database format."},
        {3428, "A problem occurred in your database. Correct the problem by repairing and compacting "
               "the database."},
    };
    auto it = texts.find(number);
    return it != texts.end() ? it->second : "Application-defined or object-defined error";
}

// The base class is initialized first and copies the description; only afterwards is the string
// moved into description_, so what() and Description() hold the same text. Error(13) gives "Type
// mismatch" in both.
Error::Error(int number, std::string description, std::string source)
    : std::runtime_error(description.empty() ? ErrorText(number) : description),
      number_(number),
      description_(description.empty() ? ErrorText(number) : std::move(description)),
      source_(std::move(source)) {}

void Raise(int number, std::string description, std::string source) {
    throw Error(number, std::move(description), std::move(source));
}

Error CurrentError() {
    try {
        // Rethrows the exception being handled so that the handlers below can sort it by type.
        // With no exception active, a bare throw ends the program through std::terminate.
        throw;
    } catch (const Error& e) {
        // The handlers are tried in order, and Error is itself a std::exception. Placed after the
        // general handler, it would lose its number and source and come out as 5.
        return e;
    } catch (const std::bad_alloc&) {
        return Error(err::OutOfMemory);
    } catch (const std::out_of_range&) {
        // The library's own message is dropped for the table's text: a vector's at() past the end
        // gives 9, "Subscript out of range".
        return Error(err::SubscriptOutOfRange);
    } catch (const std::exception& e) {
        // An empty what() falls back to the text for 5 in the constructor.
        return Error(err::InvalidProcedureCall, e.what());
    } catch (...) {
        // Reached by thrown values outside the std::exception family, such as an int, which have
        // no message to pass on.
        return Error(err::InvalidProcedureCall);
    }
}

}  // namespace vb

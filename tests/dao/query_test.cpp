/*
 * Runs the SQL dialect of the program against a six-record database that is built anew for each
 * test, and compares the record numbers found. `SetUp` gives the records texts and keywords chosen
 * so that case, word boundaries, dates and shared keywords each change the result. `Docs` turns a
 * query into a list of numbers; recordsets are opened directly where bound values, computed
 * columns or find calls matter. The last test needs no database and checks the reading of date
 * literals alone.
 */
#include <gtest/gtest.h>

#include <set>

#include "fixture.h"
#include "platform/dao/dao.h"
#include "platform/dao/jet_sql.h"

using namespace daotest;

namespace {

class QueryTest : public ::testing::Test {
protected:
    // Must be declared before `db`, whose initializer uses it; members are destroyed in reverse
    // order, so the database goes before its folder does.
    TempDir dir;
    dao::DatabasePtr db = MakeRecordsDb(dir / "eNotra.mdb", 6);

    void SetUp() override {
        db->Execute("UPDATE Imports SET Text1 = 'The Quick brown fox' WHERE DocNum = 1");
        db->Execute("UPDATE Imports SET Text1 = 'quick start, no fox here' WHERE DocNum = 2");
        db->Execute("UPDATE Imports SET Text1 = '{\\rtf1 a quick \\par fox}' WHERE DocNum = 3");
        db->Execute("UPDATE Imports SET Text1 = 'price: 100% [sale]' WHERE DocNum = 4");
        // Record 1 has apple; records 2 and 3 both have apple, pear and plum, record 2 with a
        // capital A. Records 4 to 6 have no keyword and so drop out of the inner joins.
        for (auto [k, d] : {std::pair{"apple", 1}, {"Apple", 2}, {"pear", 2}, {"pear", 3}, {"plum", 2}, {"plum", 3},
                            {"apple", 3}})
            db->Execute("INSERT INTO KeyWords (KeyWord, DocNum) VALUES (?, ?)", 0, {k, d});
    }

    // Returns the field of each row in the order the query gives them. Queries without ORDER BY
    // promise no order, so their results are compared as sets.
    std::vector<long> Docs(const std::string& sql, const char* field = "DocNum") {
        auto rs = db->OpenRecordset(sql);
        std::vector<long> out;
        while (!rs->EOF_()) {
            out.push_back(vb::CLng(rs->Fields(field).Value()));
            rs->MoveNext();
        }
        return out;
    }
};

TEST_F(QueryTest, KeywordSearchesAsTheSearchDialogWritesThem) {
    // The program puts text in double quotes, which standard SQL reads as a name, so the engine
    // has to take it as a string.
    const std::string Q = "\"";
    // One keyword; the engine compares keywords without case.
    auto kw1 = Docs("SELECT Imports.Title, Imports.Docnum FROM Imports INNER JOIN KeyWords ON Imports.DocNum = "
                    "KeyWords.DocNum WHERE KeyWords.KeyWord= " + Q + "APPLE" + Q);
    EXPECT_EQ(std::set<long>(kw1.begin(), kw1.end()), (std::set<long>{1, 2, 3}));
    // With a date range, both ends included (records are dated 1 Jan 2024 + n-1).
    auto kw1d = Docs("SELECT Imports.DocNum, Imports.Title, Imports.[File Date] FROM Imports INNER JOIN KeyWords ON "
                     "Imports.DocNum = KeyWords.DocNum WHERE (Imports.[File Date] Between  #1/2/2024# And "
                     "#1/3/2024#) AND (Keywords.KeyWord= " + Q + "apple" + Q + ")");
    // Month first, the range is 2 to 3 January. Read day first it would be 1 February to 1 March
    // and find nothing, as the records are dated 1 to 6 January.
    EXPECT_EQ(std::set<long>(kw1d.begin(), kw1d.end()), (std::set<long>{2, 3}));
    // Two and three keywords through table aliases.
    auto kw2 = Docs("SELECT a.docnum, a.title FROM Imports a, KeyWords b , KeyWords c where a.DocNum = b.DocNum "
                    "and a.DocNum = c.DocNum and c.keyword = " + Q + "pear" + Q + " and b.keyword =" + Q + "plum" + Q);
    EXPECT_EQ(std::set<long>(kw2.begin(), kw2.end()), (std::set<long>{2, 3}));
    auto kw3d = Docs("SELECT a.docnum, a.title FROM Imports a, KeyWords b , KeyWords c, KeyWords d where a.DocNum = "
                     "b.DocNum and a.DocNum = c.DocNum and a.DocNum = d.DocNum and c.keyword = " + Q + "pear" + Q +
                     " and b.keyword =" + Q + "plum" + Q + " And d.keyword = " + Q + "apple" + Q +
                     " and a.[File Date] between #1/3/2024# And #1/3/2024#");
    // Records 2 and 3 both have all three keywords; the range of a single day leaves only record
    // 3.
    EXPECT_EQ(kw3d, (std::vector<long>{3}));
    auto distinct = db->OpenRecordset("SELECT DISTINCT KeyWords.KeyWord FROM KeyWords;");
    EXPECT_EQ(distinct->RecordCount(), 3) << "apple/Apple are one keyword";
}

TEST_F(QueryTest, TextSearchesPlainAndWholeWord) {
    const std::string B0 = "SELECT Imports.DocNum, Imports.Title, Imports.[File Date] FROM Imports WHERE ";
    EXPECT_EQ(Docs(B0 + " ((Imports.[Text1] Like \"*quick*\")) ORDER BY Imports.DocNum;"),
              (std::vector<long>{1, 2, 3}));
    EXPECT_EQ(Docs(B0 + " ((Imports.[Text1] Like \"*quick*\") AND (Imports.[Text1] Like \"*fox*\")) ORDER BY "
                        "Imports.DocNum;"),
              (std::vector<long>{1, 2, 3}));
    // Whole word: a phrase at the very start of the text is not found.
    EXPECT_EQ(Docs(B0 + " ((Imports.[Text1] LIKE '*[!a-z!0-9]quick[!a-z!0-9]*')) ORDER BY Imports.DocNum;"),
              (std::vector<long>{1, 3}));
    // Pattern characters inside a phrase act as patterns.
    EXPECT_EQ(Docs(B0 + " ((Imports.[Text1] Like \"*100[%]*\")) ORDER BY Imports.DocNum;"), (std::vector<long>{4}));
    // `[[]` stands for a literal "[", and the "]" after "sale" is an ordinary character because no
    // bracket is open there.
    EXPECT_EQ(Docs(B0 + " ((Imports.[Text1] Like \"*[[]sale]*\")) ORDER BY Imports.DocNum;"), (std::vector<long>{4}));
    // The same searches with the phrase and the dates as bound values.
    auto bound = db->OpenRecordset(B0 + "Imports.[Text1] Like ? AND Imports.[File Date] Between ? And ? ORDER BY "
                                        "Imports.DocNum",
                                   dao::dbOpenDynaset, {"*[!a-z!0-9]FOX[!a-z!0-9]*", vb::DateTime(45292), vb::DateTime(45294)});
    // The dates cover records 1 to 3. In record 1 "fox" ends the text, so no character follows it
    // and the pattern fails; record 2 has a space after it and record 3 a "}", so both match.
    EXPECT_EQ(bound->RecordCount(), 2);
    EXPECT_EQ(vb::CLng(bound->Fields("DocNum").Value()), 2);
    const std::string B1 = "SELECT Imports.DocNum, Imports.Title, Imports.[File Date] FROM Imports WHERE "
                           "(Imports.[File Date] Between #1/1/2024# And #1/2/2024#) AND ";
    EXPECT_EQ(Docs(B1 + " ((Imports.[Text1] Like \"*quick*\")) ORDER BY Imports.DocNum;"), (std::vector<long>{1, 2}));
}

TEST_F(QueryTest, ExpressionsAndListSourcesOfTheProgram) {
    EXPECT_EQ(Docs("select Title, DocNum from Imports order by Imports.Docnum"), (std::vector<long>{1, 2, 3, 4, 5, 6}));
    // `&` joins the number to the text, and `WebRoot` was never filled, so `Nz` meets a Null.
    auto rs = db->OpenRecordset(
        "SELECT DocNum, Title & ' (' & DocNum & ')' AS Label, IIf(DocNum > 3, 'high', 'low') AS Band, "
        "Nz(WebRoot, 'none') AS Root FROM Imports WHERE DocNum = 5");
    EXPECT_EQ(vb::CStr(rs->Fields("Label").Value()), "Record #5 (5)");
    EXPECT_EQ(vb::CStr(rs->Fields("Band").Value()), "high");
    EXPECT_EQ(vb::CStr(rs->Fields("Root").Value()), "none");
    EXPECT_FALSE(rs->Updatable()) << "computed columns make the rows read-only";
    // The limit applies after the sort, so descending order gives the two highest numbers.
    EXPECT_EQ(Docs("SELECT TOP 2 DocNum FROM Imports ORDER BY DocNum DESC"), (std::vector<long>{6, 5}));
    // Finding in rows held in memory works the same way.
    auto join = db->OpenRecordset("SELECT Imports.DocNum, KeyWords.KeyWord FROM Imports INNER JOIN KeyWords ON "
                                  "Imports.DocNum = KeyWords.DocNum ORDER BY Imports.DocNum, KeyWords.KeyWord");
    // The join gives seven rows, sorted by record and keyword. "plum" is the last row of record 2
    // and the last of record 3, so the first find and one more use up the matches and the third
    // call sets `NoMatch`.
    join->FindFirst("KeyWord = ?", {"PLUM"});
    EXPECT_EQ(vb::CLng(join->Fields("DocNum").Value()), 2);
    join->FindNext("KeyWord = 'plum'");
    EXPECT_EQ(vb::CLng(join->Fields("DocNum").Value()), 3);
    join->FindNext("KeyWord = 'plum'");
    EXPECT_TRUE(join->NoMatch());
}

TEST_F(QueryTest, ExecuteChangesNothingWhenItFailsAndRefusesSelect) {
    EXPECT_EQ(ErrorOf([&] { db->Execute("SELECT * FROM Imports"); }), dao::err::CannotExecuteSelect);
    // The second row of the insert breaks the unique pair: neither row stays.
    EXPECT_EQ(ErrorOf([&] {
                  // The pair ('new', 5) is valid by itself; ('pear', 2) is already there from
                  // `SetUp`. The failure must take the first row back as well.
                  db->Execute("INSERT INTO KeyWords (KeyWord, DocNum) SELECT 'new', 5 UNION ALL SELECT 'pear', 2",
                              dao::dbFailOnError);
              }),
              vb::err::DuplicateKey);
    EXPECT_EQ(db->OpenRecordset("SELECT * FROM KeyWords WHERE KeyWord = 'new'")->RecordCount(), 0);
    EXPECT_EQ(ErrorOf([&] { db->Execute("DROP TABLE NoSuch;"); }), dao::err::TableDoesNotExist);
    // The string is never closed, so the statement fails before it can delete.
    EXPECT_EQ(ErrorOf([&] { db->Execute("DELETE FROM Imports WHERE Title = 'x"); }), vb::err::SyntaxError);
    db->Execute("DELETE FROM Imports WHERE DocNum > ?", 0, {4});
    // Records 5 and 6.
    EXPECT_EQ(db->RecordsAffected(), 2);
}

TEST(JetSql, DateLiteralsReadMonthFirst) {
    struct Case {
        const char* body;
        double value;
    };
    // The value counts days, with the time as a fraction: 45293 is 2 January 2024, 6 PM adds 0.75,
    // and 12 AM adds nothing. The year 99 is read as 1999.
    const Case cases[] = {
        {"1/2/2024", 45293.0},
        {"12/31/99", 36525.0},
        {"2024-01-02", 45293.0},
        {"1/2/2024 6:00 PM", 45293.75},
        {"1/2/2024 12:00:00 AM", 45293.0},
    };
    for (const auto& c : cases) {
        auto v = dao::jet::ParseDateLiteral(c.body);
        ASSERT_TRUE(v.has_value()) << c.body;
        EXPECT_DOUBLE_EQ(*v, c.value) << c.body;
    }
    // A day or month that does not exist is refused: "13/1/2024" is not turned round into 13
    // January. A date without a year is refused too.
    for (const char* bad : {"2/30/2024", "13/1/2024", "", "1/2", "tomorrow"})
        EXPECT_FALSE(dao::jet::ParseDateLiteral(bad).has_value()) << bad;
}

}  // namespace

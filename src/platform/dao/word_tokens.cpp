#include "platform/dao/word_tokens.h"

#include <string>

namespace dao::words {

namespace {

using TokenFn = int (*)(void*, int, const char*, int, int, int);

// The tokenizer has no state: one object serves every table.
int GapWordsCreate(void*, const char**, int, Fts5Tokenizer** out) {
    static char only;
    *out = reinterpret_cast<Fts5Tokenizer*>(&only);
    return SQLITE_OK;
}
void GapWordsDelete(Fts5Tokenizer*) {}

int GapWordsTokenize(Fts5Tokenizer*, void* ctx, int, const char* text, int n, TokenFn emit) {
    try {
        static const std::string longGap(kLongestGap + 1, ' ');
        std::string word;
        bool afterWord = false;
        int i = 0;
        while (i < n) {
            const int start = i;
            if (!WordByte(text[i])) {
                while (i < n && !WordByte(text[i])) ++i;
                const int len = i - start;
                // Only a gap between two words: the ends of the text give none.
                if (!afterWord || i == n || (len == 1 && text[start] == ' ')) continue;
                const int rc = static_cast<std::size_t>(len) <= kLongestGap
                                   ? emit(ctx, 0, text + start, len, start, i)
                                   : emit(ctx, 0, longGap.data(), static_cast<int>(longGap.size()), start, i);
                if (rc != SQLITE_OK) return rc;
                continue;
            }
            while (i < n && WordByte(text[i])) ++i;
            word.assign(text + start, static_cast<std::size_t>(i - start));
            for (char& c : word)
                if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
            const int rc = emit(ctx, 0, word.data(), static_cast<int>(word.size()), start, i);
            if (rc != SQLITE_OK) return rc;
            afterWord = true;
        }
        return SQLITE_OK;
    } catch (const std::bad_alloc&) {
        return SQLITE_NOMEM;
    }
}

fts5_tokenizer gGapWords = {GapWordsCreate, GapWordsDelete, GapWordsTokenize};

// words_inside(index): whether the row holds the query's first phrase with a
// token of its text before it and one after it. The index keeps no gap at
// the ends of a text, so a phrase without a token on one side may stand at
// the text's very end or beside a gap there: the caller reads the text.
void WordsInside(const Fts5ExtensionApi* api, Fts5Context* ctx, sqlite3_context* out, int, sqlite3_value**) {
    int instances = 0;
    if (api->xInstCount(ctx, &instances) != SQLITE_OK) {
        sqlite3_result_error(out, "words_inside: the phrase's places cannot be read", -1);
        return;
    }
    const int length = api->xPhraseSize(ctx, 0);
    int tokens = -1;
    for (int i = 0; i < instances; ++i) {
        int phrase = 0, column = 0, offset = 0;
        if (api->xInst(ctx, i, &phrase, &column, &offset) != SQLITE_OK) {
            sqlite3_result_error(out, "words_inside: the phrase's places cannot be read", -1);
            return;
        }
        if (phrase != 0 || offset == 0) continue;
        if (tokens < 0 && api->xColumnSize(ctx, column, &tokens) != SQLITE_OK) {
            sqlite3_result_error(out, "words_inside: the text's length cannot be read", -1);
            return;
        }
        if (offset + length < tokens) {
            sqlite3_result_int(out, 1);
            return;
        }
    }
    sqlite3_result_int(out, 0);
}

}  // namespace

void RegisterTokenizer(sqlite3* db) {
    fts5_api* api = nullptr;
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT fts5(?1)", -1, &s, nullptr) == SQLITE_OK) {
        sqlite3_bind_pointer(s, 1, static_cast<void*>(&api), "fts5_api_ptr", nullptr);
        sqlite3_step(s);
    }
    sqlite3_finalize(s);
    if (api && api->iVersion >= 2) {
        api->xCreateTokenizer(api, kTokenizer, nullptr, &gGapWords, nullptr);
        api->xCreateFunction(api, kInsideFunction, nullptr, &WordsInside, nullptr);
    }
}

}  // namespace dao::words

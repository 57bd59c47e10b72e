#include "platform/dao/word_tokens.h"

#include <string>

namespace dao::words {

namespace {

// The engine's interface for tokenizers, as its documentation gives it; the
// system's SQLite ships no header for it.
struct Fts5Tokenizer;
struct fts5_tokenizer {
    int (*xCreate)(void*, const char** azArg, int nArg, Fts5Tokenizer** ppOut);
    void (*xDelete)(Fts5Tokenizer*);
    int (*xTokenize)(Fts5Tokenizer*, void* pCtx, int flags, const char* pText, int nText,
                     int (*xToken)(void* pCtx, int tflags, const char* pToken, int nToken, int iStart, int iEnd));
};
struct fts5_api {
    int iVersion;
    int (*xCreateTokenizer)(fts5_api* pApi, const char* zName, void* pContext, fts5_tokenizer* pTokenizer,
                            void (*xDestroy)(void*));
    // The rest of the interface is not used here.
};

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

}  // namespace

void RegisterTokenizer(sqlite3* db) {
    fts5_api* api = nullptr;
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT fts5(?1)", -1, &s, nullptr) == SQLITE_OK) {
        sqlite3_bind_pointer(s, 1, static_cast<void*>(&api), "fts5_api_ptr", nullptr);
        sqlite3_step(s);
    }
    sqlite3_finalize(s);
    if (api && api->iVersion >= 2) api->xCreateTokenizer(api, kTokenizer, nullptr, &gGapWords, nullptr);
}

}  // namespace dao::words

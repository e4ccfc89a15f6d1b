/*
 * Implements the registry over one SQLite file with two tables: reg_keys holds each key path per
 * root under its folded form, and reg_values holds values keyed by root, folded key path and
 * folded name. Open sets up the connection (busy timeout, WAL, schema) and records any failure in
 * Impl::status, which is checked before any later call touches the database. Every change goes
 * through Impl::Write, which opens an immediate transaction, or a savepoint inside Batch; reads
 * run plain statements. Paths are normalized and folded before lookup, so spellings that differ
 * only in case or separators reach one row, while the path and name columns keep the first
 * spelling for listings.
 */
#include "platform/registry/registry.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <system_error>

#include "platform/text/text.h"

namespace quillet::registry {
namespace {

// How long a statement waits for another connection's lock before failing with a busy error, which
// Fail reports as Io.
constexpr int kBusyTimeoutMs = 10000;
// Stored in reg_values.type; readers treat any type other than kTypeDword as a string.
constexpr int kTypeString = 1;  // the platform's string value type
constexpr int kTypeDword = 4;   // the platform's 32-bit value type

// The data column has no declared type, so it holds text for strings and an integer for numbers.
// reg_values does not reference reg_keys; DeleteTree clears both tables itself.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS reg_keys("
    " root INTEGER NOT NULL, fold TEXT NOT NULL, path TEXT NOT NULL,"
    " PRIMARY KEY(root, fold)) WITHOUT ROWID;"
    "CREATE TABLE IF NOT EXISTS reg_values("
    " root INTEGER NOT NULL, key_fold TEXT NOT NULL, name_fold TEXT NOT NULL,"
    " name TEXT NOT NULL, type INTEGER NOT NULL, data,"
    " PRIMARY KEY(root, key_fold, name_fold)) WITHOUT ROWID;";

// The folded UTF-8 form that the tables are keyed by.
std::string FoldKey(std::u16string_view s) {
  // The range queries below depend on the byte order of this UTF-8 form.
  return text::ToUtf8(text::Fold(s));
}

// The range [low, high) of folded paths strictly below folded key path k.
std::pair<std::string, std::string> DescendantRange(const std::string& k) {
  // The root's range: every stored folded path is non-empty UTF-8, which never holds byte 0xff, so
  // all of them fall in ["", "\xff\xff").
  if (k.empty()) return {std::string(), std::string("\xff\xff")};
  // For k "software" the range is ["software\\", "software]"): it holds "software\\a" and
  // "software\\a\\b" but neither "software" itself nor "softwarex".
  return {k + "\\", k + "]"};  // ']' follows '\' in byte order
}

// The part after the last '\'; the whole path when it has none.
std::u16string LastPart(std::u16string_view path) {
  auto pos = path.rfind(u'\\');
  return std::u16string(pos == std::u16string_view::npos ? path : path.substr(pos + 1));
}

// Owns one prepared statement and finalizes it on destruction; a failed prepare does not throw but
// is kept in rc_, for Run and other callers to check through prepared().
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) {
    rc_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr);
  }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement() { sqlite3_finalize(stmt_); }

  bool prepared() const { return rc_ == SQLITE_OK; }
  int prepareResult() const { return rc_; }
  Statement& Bind(int i, int v) {
    sqlite3_bind_int(stmt_, i, v);
    return *this;
  }
  Statement& Bind(int i, std::int64_t v) {
    sqlite3_bind_int64(stmt_, i, v);
    return *this;
  }
  Statement& Bind(int i, const std::string& v) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so temporaries such as Bind(2, FoldKey(part))
    // may be destroyed before Step runs.
    sqlite3_bind_text(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    return *this;
  }
  int Step() { return sqlite3_step(stmt_); }
  // A NULL column gives ""; the length comes from column_bytes rather than a search for a NUL.
  std::string Text(int col) const {
    const auto* p = sqlite3_column_text(stmt_, col);
    return p ? std::string(reinterpret_cast<const char*>(p),
                           static_cast<std::size_t>(sqlite3_column_bytes(stmt_, col)))
             : std::string();
  }
  std::int64_t Int(int col) const { return sqlite3_column_int64(stmt_, col); }

 private:
  sqlite3_stmt* stmt_ = nullptr;
  int rc_ = SQLITE_ERROR;
};

}  // namespace

// status is assigned only in Open; a failure there stays with the store for its whole life.
struct Registry::Impl {
  std::filesystem::path path;
  sqlite3* db = nullptr;
  Status status;

  ~Impl() { sqlite3_close_v2(db); }

  // Codes meaning the file itself cannot be used become Unavailable, all others (busy, I/O, full
  // disk) Io. The text comes from the connection when there is one, else from the bare code.
  Status Fail(int rc, std::string_view what) const {
    Status s;
    s.code = (rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT || rc == SQLITE_CANTOPEN ||
              rc == SQLITE_PERM || rc == SQLITE_READONLY || rc == SQLITE_AUTH)
                 ? ErrorCode::Unavailable
                 : ErrorCode::Io;
    s.message = "registry " + path.string() + ": " + std::string(what) + ": " +
                (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    return s;
  }

  // sqlite3_exec runs every statement of a ';'-separated script, which the schema and the table
  // check in Open rely on.
  Status Exec(const char* sql, std::string_view what) {
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    return rc == SQLITE_OK ? Status{} : Fail(rc, what);
  }

  // Runs body inside a write transaction; rolls back when body or the commit fails.
  // Inside an outer transaction (Registry::Batch) the body runs in a savepoint instead.
  Status Write(const std::function<Status()>& body) {
    // A store that failed to open refuses every write with its open error.
    if (!status) return status;
    // Autocommit off means a transaction is already open, i.e. Batch's. ROLLBACK TO undoes only
    // the body's changes and leaves the savepoint on the stack, so RELEASE must follow; the outer
    // transaction goes on either way. Reusing the name "nested" at every depth works because both
    // commands act on the innermost savepoint of that name.
    if (sqlite3_get_autocommit(db) == 0) {
      if (Status s = Exec("SAVEPOINT nested", "begin savepoint"); !s) return s;
      Status result = body();
      if (!result) sqlite3_exec(db, "ROLLBACK TO nested", nullptr, nullptr, nullptr);
      sqlite3_exec(db, "RELEASE nested", nullptr, nullptr, nullptr);
      return result;
    }
    // IMMEDIATE takes the write lock at once, waiting up to the busy timeout, so the body cannot
    // fail later when a read lock would need upgrading.
    if (Status s = Exec("BEGIN IMMEDIATE", "begin transaction"); !s) return s;
    Status result = body();
    if (result) result = Exec("COMMIT", "commit");
    // Also rolls back when the COMMIT itself failed.
    if (!result) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return result;
  }

  // Runs one statement to completion.
  Status Run(Statement& st, std::string_view what) {
    // One step only: SQLITE_ROW counts as success although later rows are never read.
    if (!st.prepared()) return Fail(st.prepareResult(), what);
    int rc = st.Step();
    return rc == SQLITE_DONE || rc == SQLITE_ROW ? Status{} : Fail(rc, what);
  }

  // Inserts the key and each parent; must run inside Write. For "A\\B\\C", pos goes 0, 1, 3, npos,
  // inserting "A", "A\\B", then "A\\B\\C". Searching from pos + 1 assumes a normalized path, which
  // never starts with '\'. An empty key inserts nothing. OR IGNORE keeps the spelling of the first
  // insert.
  Status EnsureKey(int root, const std::u16string& key) {
    // The key and each parent, from the top down.
    std::size_t pos = 0;
    while (pos != std::u16string::npos && !key.empty()) {
      pos = key.find(u'\\', pos + 1);
      std::u16string part = key.substr(0, pos);
      Statement st(db, "INSERT OR IGNORE INTO reg_keys(root, fold, path) VALUES(?1, ?2, ?3)");
      st.Bind(1, root).Bind(2, FoldKey(part)).Bind(3, text::ToUtf8(part));
      if (Status s = Run(st, "create key"); !s) return s;
    }
    return {};
  }

  // Whether both tables exist, so that a plain reader never needs a write lock.
  bool HasTables(Status& out) {
    Statement st(db,
                 "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN "
                 "('reg_keys', 'reg_values')");
    if (!st.prepared()) {
      out = Fail(st.prepareResult(), "read schema");
      return false;
    }
    int rc = st.Step();
    if (rc != SQLITE_ROW) {
      out = Fail(rc, "read schema");
      return false;
    }
    return st.Int(0) == 2;
  }

  // The empty fold is the root, which has no row yet always exists. Errors reach the caller only
  // through out; without out, a failed read looks like a missing key.
  bool Exists(int root, const std::string& fold, Status* out) {
    if (fold.empty()) return true;
    Statement st(db, "SELECT 1 FROM reg_keys WHERE root = ?1 AND fold = ?2");
    if (!st.prepared()) {
      if (out) *out = Fail(st.prepareResult(), "find key");
      return false;
    }
    st.Bind(1, root).Bind(2, fold);
    int rc = st.Step();
    if (rc != SQLITE_ROW && rc != SQLITE_DONE && out) *out = Fail(rc, "find key");
    return rc == SQLITE_ROW;
  }
};

// For u"/Software//A/" the result is u"Software\\A": only '\' separators, none leading, trailing
// or doubled.
std::u16string NormalizeKeyPath(std::u16string_view key) {
  std::u16string out;
  std::u16string part;
  auto flush = [&] {
    if (part.empty()) return;
    if (!out.empty()) out += u'\\';
    out += part;
    part.clear();
  };
  for (char16_t c : key) {
    if (c == u'\\' || c == u'/') {
      flush();
    } else {
      part += c;
    }
  }
  flush();
  return out;
}

// An empty environment variable counts as unset; without HOME the path is relative to the working
// directory.
std::filesystem::path Registry::DefaultPath() {
  if (const char* p = std::getenv("QUILLET_REGISTRY"); p && *p) return p;
  if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x)
    return std::filesystem::path(x) / "quillet" / "registry.db";
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home && *home ? home : ".") / ".config" / "quillet" / "registry.db";
}

// Each thread gets its own path, empty at first; callers assign through the returned reference.
std::filesystem::path& ThreadUserStore() {
  thread_local std::filesystem::path store;
  return store;
}

std::filesystem::path Registry::UserSettingsPath() {
  const std::filesystem::path& own = ThreadUserStore();
  return own.empty() ? DefaultPath() : own;
}

Registry Registry::Open(const std::filesystem::path& path) {
  auto impl = std::make_unique<Impl>();
  impl->path = path;
  std::error_code ec;
  // Errors here are ignored: when the folder is missing, the open below fails and reports it.
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  // NOMUTEX leaves the connection unserialized by SQLite, so one Registry must not be used by two
  // threads at once.
  int rc =
      sqlite3_open_v2(path.c_str(), &impl->db,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    impl->status = impl->Fail(rc, "open");
    return Registry(std::move(impl));
  }
  sqlite3_busy_timeout(impl->db, kBusyTimeoutMs);
  // WAL lets readers and one writer work side by side; NORMAL sync keeps every
  // committed transaction whole after a crash.
  if (Status s = impl->Exec("PRAGMA journal_mode=WAL", "set journal mode"); !s) {
    impl->status = s;
  } else if (s = impl->Exec("PRAGMA synchronous=NORMAL", "set synchronous"); !s) {
    impl->status = s;
  } else if (!impl->HasTables(impl->status) && impl->status) {
    impl->status = impl->Write([&] { return impl->Exec(kSchema, "create tables"); });
  }
  if (impl->status) {
    // Reading the tables proves the file is a usable store.
    impl->status = impl->Exec("SELECT 1 FROM reg_keys LIMIT 1; SELECT 1 FROM reg_values LIMIT 1",
                              "read tables");
  }
  return Registry(std::move(impl));
}

Registry::Registry(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Registry::Registry(Registry&&) noexcept = default;
Registry& Registry::operator=(Registry&&) noexcept = default;
Registry::~Registry() = default;

const Status& Registry::status() const {
  return impl_->status;
}
const std::filesystem::path& Registry::path() const {
  return impl_->path;
}

Status Registry::CreateKey(Root root, std::u16string_view key) {
  std::u16string k = NormalizeKeyPath(key);
  // The empty path is the root, which always exists; the store's open status is the answer.
  if (k.empty()) return impl_->status;
  return impl_->Write([&] { return impl_->EnsureKey(static_cast<int>(root), k); });
}

Status Registry::Batch(const std::function<Status()>& changes) {
  return impl_->Write(changes);
}

// A read error from Exists is kept in out; only a clean miss becomes NotFound. The Key keeps the
// normalized path.
std::optional<Key> Registry::OpenKey(Root root, std::u16string_view key, Status* status) {
  Status local;
  Status& out = status ? *status : local;
  out = impl_->status;
  if (!out) return std::nullopt;
  std::u16string path = NormalizeKeyPath(key);
  if (!impl_->Exists(static_cast<int>(root), FoldKey(path), &out)) {
    if (out) out = {ErrorCode::NotFound, "registry: key not found"};
    return std::nullopt;
  }
  return Key(*this, root, std::move(path));
}

bool Registry::KeyExists(Root root, std::u16string_view key) {
  if (!impl_->status) return false;
  return impl_->Exists(static_cast<int>(root), FoldKey(NormalizeKeyPath(key)), nullptr);
}

Status Registry::DeleteTree(Root root, std::u16string_view key) {
  std::string fold = FoldKey(NormalizeKeyPath(key));
  if (fold.empty()) return {ErrorCode::InvalidArgument, "registry: a root key cannot be deleted"};
  const int r = static_cast<int>(root);
  // The existence check runs inside the transaction, so it and the deletes see the same rows. Both
  // tables lose the key's own rows and everything in its descendant range.
  return impl_->Write([&]() -> Status {
    Status found;
    if (!impl_->Exists(r, fold, &found)) {
      return found ? Status{ErrorCode::NotFound, "registry: key not found"} : found;
    }
    auto [low, high] = DescendantRange(fold);
    Statement keys(impl_->db,
                   "DELETE FROM reg_keys WHERE root = ?1 AND (fold = ?2 OR (fold >= ?3 AND "
                   "fold < ?4))");
    keys.Bind(1, r).Bind(2, fold).Bind(3, low).Bind(4, high);
    if (Status s = impl_->Run(keys, "delete key"); !s) return s;
    Statement values(impl_->db,
                     "DELETE FROM reg_values WHERE root = ?1 AND (key_fold = ?2 OR "
                     "(key_fold >= ?3 AND key_fold < ?4))");
    values.Bind(1, r).Bind(2, fold).Bind(3, low).Bind(4, high);
    return impl_->Run(values, "delete values");
  });
}

Status Registry::SetValue(Root root, std::u16string_view key, std::u16string_view name,
                          const Value& value) {
  std::u16string k = NormalizeKeyPath(key);
  const int r = static_cast<int>(root);
  // With an empty key, EnsureKey adds nothing and the value sits under the root's "" key. On
  // conflict only type and data change, so the name keeps its first spelling.
  return impl_->Write([&]() -> Status {
    if (Status s = impl_->EnsureKey(r, k); !s) return s;
    Statement st(impl_->db,
                 "INSERT INTO reg_values(root, key_fold, name_fold, name, type, data) "
                 "VALUES(?1, ?2, ?3, ?4, ?5, ?6) ON CONFLICT(root, key_fold, name_fold) "
                 "DO UPDATE SET type = excluded.type, data = excluded.data");
    st.Bind(1, r).Bind(2, FoldKey(k)).Bind(3, FoldKey(name)).Bind(4, text::ToUtf8(name));
    if (const auto* s = std::get_if<std::u16string>(&value)) {
      st.Bind(5, kTypeString).Bind(6, text::ToUtf8(*s));
    } else {
      // Bound as a 64-bit integer, so numbers above 2147483647 are stored unchanged.
      st.Bind(5, kTypeDword).Bind(6, static_cast<std::int64_t>(std::get<std::uint32_t>(value)));
    }
    return impl_->Run(st, "set value");
  });
}

// The key's existence is not checked: a missing key and a missing value both give NotFound "value
// not found".
std::optional<Value> Registry::GetValue(Root root, std::u16string_view key,
                                        std::u16string_view name, Status* status) {
  Status local;
  Status& out = status ? *status : local;
  out = impl_->status;
  if (!out) return std::nullopt;
  Statement st(impl_->db,
               "SELECT type, data FROM reg_values WHERE root = ?1 AND key_fold = ?2 AND "
               "name_fold = ?3");
  if (!st.prepared()) {
    out = impl_->Fail(st.prepareResult(), "get value");
    return std::nullopt;
  }
  st.Bind(1, static_cast<int>(root)).Bind(2, FoldKey(NormalizeKeyPath(key))).Bind(3, FoldKey(name));
  int rc = st.Step();
  if (rc == SQLITE_DONE) {
    out = {ErrorCode::NotFound, "registry: value not found"};
    return std::nullopt;
  }
  if (rc != SQLITE_ROW) {
    out = impl_->Fail(rc, "get value");
    return std::nullopt;
  }
  if (st.Int(0) == kTypeDword) return Value(static_cast<std::uint32_t>(st.Int(1)));
  return Value(text::FromUtf8(st.Text(1)));
}

std::optional<std::u16string> Registry::GetString(Root root, std::u16string_view key,
                                                  std::u16string_view name, Status* status) {
  auto v = GetValue(root, key, name, status);
  if (!v) return std::nullopt;
  if (auto* s = std::get_if<std::u16string>(&*v)) return std::move(*s);
  // status is set only when given; without it, a number and a failure both look like nullopt.
  if (status) *status = {ErrorCode::InvalidArgument, "registry: value is not a string"};
  return std::nullopt;
}

Status Registry::DeleteValue(Root root, std::u16string_view key, std::u16string_view name) {
  return impl_->Write([&]() -> Status {
    Statement st(impl_->db,
                 "DELETE FROM reg_values WHERE root = ?1 AND key_fold = ?2 AND name_fold = ?3");
    st.Bind(1, static_cast<int>(root))
        .Bind(2, FoldKey(NormalizeKeyPath(key)))
        .Bind(3, FoldKey(name));
    if (Status s = impl_->Run(st, "delete value"); !s) return s;
    // sqlite3_changes counts the rows of the DELETE just run on this connection; zero means
    // nothing matched, and Write's rollback then undoes nothing.
    if (sqlite3_changes(impl_->db) == 0) return {ErrorCode::NotFound, "registry: value not found"};
    return {};
  });
}

// The range query returns every descendant ordered by folded path; the loop keeps only direct
// children.
std::vector<std::u16string> Registry::SubKeys(Root root, std::u16string_view key, Status* status) {
  Status local;
  Status& out = status ? *status : local;
  out = impl_->status;
  std::vector<std::u16string> names;
  if (!out) return names;
  std::string fold = FoldKey(NormalizeKeyPath(key));
  const int r = static_cast<int>(root);
  if (!impl_->Exists(r, fold, &out)) {
    if (out) out = {ErrorCode::NotFound, "registry: key not found"};
    return names;
  }
  auto [low, high] = DescendantRange(fold);
  Statement st(impl_->db,
               "SELECT fold, path FROM reg_keys WHERE root = ?1 AND fold >= ?2 AND fold < ?3 "
               "ORDER BY fold");
  st.Bind(1, r).Bind(2, low).Bind(3, high);
  int rc;
  while ((rc = st.Step()) == SQLITE_ROW) {
    // low ends in '\', so any '\' from low.size() on means a deeper key. For key "a", low is "a\\"
    // (size 2): "a\\b" is kept, "a\\b\\c" skipped. For the root, low is "" and only paths without
    // '\' are kept.
    if (st.Text(0).find('\\', low.size()) != std::string::npos) continue;  // deeper
    names.push_back(LastPart(text::FromUtf8(st.Text(1))));
  }
  if (rc != SQLITE_DONE) out = impl_->Fail(rc, "list subkeys");
  return names;
}

// No existence check here: a missing key yields an empty list with status success. Names keep
// their first spelling but are sorted by folded form.
std::vector<NamedValue> Registry::Values(Root root, std::u16string_view key, Status* status) {
  Status local;
  Status& out = status ? *status : local;
  out = impl_->status;
  std::vector<NamedValue> values;
  if (!out) return values;
  Statement st(impl_->db,
               "SELECT name, type, data FROM reg_values WHERE root = ?1 AND key_fold = ?2 "
               "ORDER BY name_fold");
  st.Bind(1, static_cast<int>(root)).Bind(2, FoldKey(NormalizeKeyPath(key)));
  int rc;
  while ((rc = st.Step()) == SQLITE_ROW) {
    NamedValue nv{text::FromUtf8(st.Text(0)), Value(std::u16string())};
    if (st.Int(1) == kTypeDword) {
      nv.value = static_cast<std::uint32_t>(st.Int(2));
    } else {
      nv.value = text::FromUtf8(st.Text(2));
    }
    values.push_back(std::move(nv));
  }
  if (rc != SQLITE_DONE) out = impl_->Fail(rc, "list values");
  return values;
}

}  // namespace quillet::registry

#include "store/step_transaction.h"

#include <SQLiteCpp/Database.h>

namespace lark {

StepTransaction::StepTransaction(StoreHandle db) : db_(db.sqlite()) { db_.exec("SAVEPOINT lark_step"); }

StepTransaction::~StepTransaction() {
  if (done_) return;
  try {
    db_.exec("ROLLBACK TO lark_step");
    db_.exec("RELEASE lark_step");
  } catch (...) {
    // A failed rollback leaves the database to SQLite's own recovery at the next open.
  }
}

void StepTransaction::commit() {
  db_.exec("RELEASE lark_step");
  done_ = true;
}

}  // namespace lark

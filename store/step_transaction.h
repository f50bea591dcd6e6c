// One step's changes as one unit: committed together or not at all. Built on SQLite
// savepoints so that steps nest (an option save inside an upgrade).
#pragma once
#include "store/store_handle.h"

namespace lark {

class StepTransaction {
 public:
  explicit StepTransaction(StoreHandle db);
  StepTransaction(const StepTransaction&) = delete;
  StepTransaction& operator=(const StepTransaction&) = delete;
  ~StepTransaction();
  void commit();

 private:
  SQLite::Database& db_;
  bool done_ = false;
};

}  // namespace lark

#pragma once
#include "app/form.h"

namespace tarnwick {

// The search window.
class frmSearch : public Form {
 public:
  using Form::Form;
};

}  // namespace tarnwick

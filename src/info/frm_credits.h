#pragma once
#include "app/form.h"

namespace tarnwick {

// The rolling credits window.
class frmCredits : public Form {
 public:
  using Form::Form;
};

}  // namespace tarnwick

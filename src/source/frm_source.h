#pragma once
#include "app/form.h"

namespace tarnwick {

// The source viewer.
class frmSource : public Form {
 public:
  using Form::Form;
};

}  // namespace tarnwick

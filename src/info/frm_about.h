#pragma once
#include "app/form.h"

namespace tarnwick {

// The about window.
class frmAbout : public Form {
 public:
  using Form::Form;
};

}  // namespace tarnwick

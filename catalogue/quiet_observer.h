// The observer a long operation of the core tells when its caller gave none.
#pragma once

namespace catalogue {

// observer itself, or, when there is none, one of its type that hears nothing (the observers'
// methods all have empty defaults), so that the operation never checks for null.
template <typename Observer>
Observer& OrQuiet(Observer* observer) {
  static Observer quiet;
  return observer != nullptr ? *observer : quiet;
}

}  // namespace catalogue

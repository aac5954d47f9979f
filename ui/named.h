#pragma once

namespace qvr {

// A new widget with its object name, for building a form in one expression
// (tests and screenshots find controls by these names).
template <typename W> W* Named(W* widget, const char* name) {
    widget->setObjectName(name);
    return widget;
}

} // namespace qvr

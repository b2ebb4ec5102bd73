#pragma once
// The two macros of emscripten.h that the page's binding uses, for building
// it natively (the binding's fuzzing target): a function kept for
// JavaScript is an ordinary one, and a function written in JavaScript is
// declared only; the target defines it in C++.

#define EMSCRIPTEN_KEEPALIVE
#define EM_JS(ret, name, params, ...) extern "C" ret name params

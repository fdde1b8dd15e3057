// What the program does when an exception escapes or std::terminate is called otherwise.
//
// The standard library's default handler writes the exception's demangled type to standard
// error and then aborts. A window program has no standard error anyone reads, so all that
// handler adds is the demangler and a printf it links in, about 70 KB of the executable.
// Defining the handler here, in an object of the program itself, keeps the library's copy out
// of the link; the program still ends exactly as before, through abort().
#include <cstdlib>

namespace __gnu_cxx {

[[noreturn]] void __verbose_terminate_handler() { std::abort(); }

}  // namespace __gnu_cxx

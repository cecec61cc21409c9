# Compiler settings shared by every target of the project.

set(LEAFORAX_WARNINGS
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual
    -Wcast-qual -Wformat=2 -Wimplicit-fallthrough -Wmissing-declarations)

# Backtraces and sanitizer reports still name the file and line of each frame;
# what goes is variables and types for a debugger. CI builds this way.
if(LEAFORAX_LINE_TABLES)
  add_compile_options(-g1)
endif()

if(LEAFORAX_SANITIZE)
  # -O1, as the sanitizers advise: reports as exact, builds about a third faster.
  add_compile_options(-O1 -fsanitize=address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  # GCC's flow analysis sees sanitizer instrumentation as uninitialised reads
  # (false positives inside libstdc++ itself, e.g. <regex>).
  list(APPEND LEAFORAX_WARNINGS -Wno-maybe-uninitialized)
endif()

# GCC 12 at -O3 (Release) takes `"x" + std::string` for an overlapping copy
# inside libstdc++ (GCC bug 105329): a false -Wrestrict that -Werror would stop on.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND LEAFORAX_WARNINGS -Wno-restrict)
endif()

# Applies the project's warnings (and -Werror when asked) to one of our own targets.
function(leaforax_target_warnings target)
  target_compile_options(${target} PRIVATE ${LEAFORAX_WARNINGS})
  if(LEAFORAX_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# Fails when a plug-in source reaches past the host interface: the plug-in may
# include host/ headers, the standard library, PCRE2 and Qt, but never qpdf,
# poppler or the host's own engine and front ends.
#
# Usage: cmake -DSOURCE_DIR=<dir> [-DSTAMP=<file>] -P CheckPluginBoundary.cmake

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "CheckPluginBoundary: SOURCE_DIR is not set")
endif()

file(GLOB_RECURSE sources "${SOURCE_DIR}/*.h" "${SOURCE_DIR}/*.hpp" "${SOURCE_DIR}/*.cpp")
set(forbidden "^[ \t]*#[ \t]*include[ \t]*[<\"]([.]+/)*(qpdf/|poppler|pdf/|cli/|gui/|src/(pdf|cli|gui)/)")
set(violations "")
foreach(source IN LISTS sources)
  file(STRINGS "${source}" lines REGEX "#[ \t]*include")
  foreach(line IN LISTS lines)
    if(line MATCHES "${forbidden}")
      string(APPEND violations "\n  ${source}: ${line}")
    endif()
  endforeach()
endforeach()

if(violations)
  message(FATAL_ERROR "The plug-in may only reach the host through src/host/; these includes cross the boundary:${violations}")
endif()
if(STAMP)
  file(TOUCH "${STAMP}")
endif()

# Puts kestrova.html together: page.html with its style, its script, the
# engine and the example files put in where it names them.
#   cmake -DPAGE=<out> -DSOURCE=<src/web> -DEXAMPLES=<examples> -DENGINE=<engine.js> -P assemble.cmake
file(READ ${SOURCE}/page.html html)
file(READ ${SOURCE}/page.css css)
file(READ ${SOURCE}/page.js script)
file(READ ${ENGINE} engine)
# The engine sits in a <script type="text/plain"> for the page and its worker
# to start: nothing in it may end that element.
string(FIND "${engine}" "</script" closing)
if(NOT closing EQUAL -1)
  message(FATAL_ERROR "${ENGINE} holds </script and cannot be put inside the page")
endif()
# The examples as hexadecimal bytes: any encoding passes unchanged.
foreach(example machine:机床.toml box:挂轮库.txt list:工件清单.csv)
  string(REPLACE ":" ";" pair "${example}")
  list(GET pair 0 key)
  list(GET pair 1 name)
  file(READ ${EXAMPLES}/${name} hex HEX)
  string(APPEND examples "  ${key}: {name: \"${name}\", hex: \"${hex}\"},\n")
endforeach()
string(REPLACE "/*STYLE*/" "${css}" html "${html}")
string(REPLACE "/*EXAMPLES*/" "${examples}" script "${script}")
string(REPLACE "/*SCRIPT*/" "${script}" html "${html}")
string(REPLACE "/*ENGINE*/" "${engine}" html "${html}")
file(WRITE ${PAGE}.part "${html}")
file(RENAME ${PAGE}.part ${PAGE})

# stamp.cmake: writes the site's service worker (SITE/sw.js) from TEMPLATE, with the files it
# keeps (FILES, names in SITE) and the build's number: a hash of those files' contents, so
# that any change to any of them gives a new cache that replaces the old one; and
# SITE/build.json, that number and the download sizes, for the page.
# usage: cmake -DSITE=DIR -DTEMPLATE=web/sw.js "-DFILES=a;b;c" -P web/stamp.cmake
foreach(v SITE TEMPLATE FILES)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "stamp.cmake: ${v} is not set (usage: cmake -DSITE=DIR -DTEMPLATE=FILE -DFILES=LIST -P stamp.cmake)")
  endif()
endforeach()
set(sums "")
set(names "")
foreach(f ${FILES})
  if(NOT EXISTS "${SITE}/${f}")
    message(FATAL_ERROR "${SITE}/${f}: no such file to keep in the service worker's cache")
  endif()
  file(SHA256 "${SITE}/${f}" sum)
  string(APPEND sums "${f} ${sum}\n")
  string(APPEND names "  '${f}',\n")
endforeach()
string(SHA256 all "${sums}")
string(SUBSTRING "${all}" 0 16 BD_BUILD)
# The page reads the build's number and the sizes of what it downloads (for its progress
# bar: a compressed download's own length says nothing of the bytes it gives).
set(json "{\n  \"build\": \"${BD_BUILD}\",\n  \"sizes\": {")
set(sep "")
foreach(f brambledash.wasm brambledash.data)
  file(SIZE "${SITE}/${f}" size)
  string(APPEND json "${sep}\n    \"${f}\": ${size}")
  set(sep ",")
endforeach()
string(APPEND json "\n  }\n}\n")
file(WRITE "${SITE}/build.json.tmp" "${json}")
file(RENAME "${SITE}/build.json.tmp" "${SITE}/build.json")
string(APPEND names "  'build.json',\n")
set(BD_FILES "${names}")
configure_file("${TEMPLATE}" "${SITE}/sw.js.tmp" @ONLY)
file(RENAME "${SITE}/sw.js.tmp" "${SITE}/sw.js")

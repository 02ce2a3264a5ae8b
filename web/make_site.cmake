# Writes the site from the files gathered in STAGE: every file the page loads gets a name that
# changes with its content (veloran-0123456789.wasm), index.html names them, and the service
# worker lists them under a version made of those names. index.html and service_worker.js keep
# their names, as the addresses a browser comes back to.
#
#   cmake -DSTAGE=<gathered files> -DSITE=<site folder, made anew> -P make_site.cmake
cmake_minimum_required(VERSION 3.25)
foreach(variable STAGE SITE)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "make_site.cmake needs -D${variable}=...")
  endif()
endforeach()

file(REMOVE_RECURSE ${SITE})
file(MAKE_DIRECTORY ${SITE})

# The placeholder in index.html for each file the page loads.
set(named
  STYLE veloran.css
  ICON favicon.svg
  PAGE_SCRIPT veloran_page.js
  PROGRAM veloran.js
  WASM veloran.wasm
  FONT DejaVuSansMono.woff2)
set(cached "\"./\"")
set(all_names "")
while(named)
  list(POP_FRONT named placeholder file)
  if(NOT EXISTS ${STAGE}/${file})
    message(FATAL_ERROR "${STAGE}/${file} is missing")
  endif()
  file(SHA256 ${STAGE}/${file} hash)
  string(SUBSTRING ${hash} 0 10 hash)
  string(REGEX REPLACE "^([^.]+)\\.(.+)$" "\\1-${hash}.\\2" name ${file})
  file(COPY_FILE ${STAGE}/${file} ${SITE}/${name})
  set(${placeholder} ${name})
  string(APPEND cached ", \"${name}\"")
  string(APPEND all_names "${name} ")
endwhile()

string(SHA256 VERSION "${all_names}")
string(SUBSTRING ${VERSION} 0 10 VERSION)
set(FILES "[${cached}]")
configure_file(${STAGE}/index.html ${SITE}/index.html @ONLY)
configure_file(${STAGE}/service_worker.js ${SITE}/service_worker.js @ONLY)
file(COPY_FILE ${STAGE}/DejaVuSansMono-LICENCE.txt ${SITE}/DejaVuSansMono-LICENCE.txt)

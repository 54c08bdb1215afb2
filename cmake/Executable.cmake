# The one program that ships, with the front end inside it.

option(PLIVET_DEV_SERVER "Open the page of `npm run dev` instead of the embedded one" OFF)

set(frontend ${PROJECT_SOURCE_DIR}/frontend)
set(built ${CMAKE_BINARY_DIR}/frontend)
file(GLOB_RECURSE frontend_sources CONFIGURE_DEPENDS ${frontend}/src/* ${frontend}/public/*)
add_custom_command(
  COMMENT "Building the front end"
  OUTPUT ${built}/embedded_frontend.cpp
  DEPENDS ${frontend_sources} ${frontend}/index.html ${frontend}/vite.config.ts ${frontend}/package-lock.json
          ${PROJECT_SOURCE_DIR}/scripts/embed-frontend.mjs
  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
  COMMAND scripts/npm-install.sh frontend
  COMMAND npm --prefix frontend run --silent build -- --logLevel warn --emptyOutDir --outDir ${built}/dist
  COMMAND node scripts/embed-frontend.mjs ${built} $<$<BOOL:${PLIVET_DEV_SERVER}>:http://localhost:1420>
)
add_library(embedded_frontend STATIC ${built}/embedded_frontend.cpp)
target_link_libraries(embedded_frontend PUBLIC app_desktop)

add_executable(plivet src/main.cpp)
target_link_libraries(plivet PRIVATE embedded_frontend platform_linux platform_linux_loader)

configure_file(cmake/com.brenholt.plivet.desktop.in com.brenholt.plivet.desktop @ONLY)
install(TARGETS plivet)
install(FILES ${CMAKE_BINARY_DIR}/com.brenholt.plivet.desktop DESTINATION share/applications)
install(FILES ${frontend}/public/icon.svg DESTINATION share/icons/hicolor/scalable/apps RENAME com.brenholt.plivet.svg)

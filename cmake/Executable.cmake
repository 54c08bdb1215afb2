# The one program that ships, with the front end inside it.

option(PLIVET_DEV_SERVER "Open the page of `npm run dev` instead of the embedded one" OFF)

set(frontend ${PROJECT_SOURCE_DIR}/frontend)
set(built ${CMAKE_BINARY_DIR}/frontend)
file(GLOB_RECURSE frontend_sources CONFIGURE_DEPENDS ${frontend}/src/* ${frontend}/public/*)
# The window shows the icon as a PNG drawn here from the SVG, and the tray shows it scaled down.
add_executable(render_icon src/platform/linux/window/icons/render_icon.cpp)
pkg_check_modules(gdk_pixbuf REQUIRED QUIET IMPORTED_TARGET gdk-pixbuf-2.0)
target_link_libraries(render_icon PRIVATE PkgConfig::gdk_pixbuf)
# It runs during the build, where a sanitiser would take GLib's caches, kept to the end, for leaks.
target_compile_options(render_icon PRIVATE -fno-sanitize=all)
target_link_options(render_icon PRIVATE -fno-sanitize=all)
add_custom_command(
  COMMENT "Building the front end"
  OUTPUT ${built}/embedded_frontend.cpp
  DEPENDS ${frontend_sources} ${frontend}/index.html ${frontend}/vite.config.ts ${frontend}/package-lock.json
          ${PROJECT_SOURCE_DIR}/scripts/embed-frontend.mjs render_icon
  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
  COMMAND scripts/npm-install.sh frontend
  COMMAND npm --prefix frontend run --silent build -- --logLevel warn --emptyOutDir --outDir ${built}/dist
  COMMAND render_icon ${frontend}/public/plivet.svg 128 ${built}/dist/icon.png
  COMMAND node scripts/embed-frontend.mjs ${built} $<$<BOOL:${PLIVET_DEV_SERVER}>:http://localhost:1420>
)
add_library(embedded_frontend STATIC ${built}/embedded_frontend.cpp)
target_link_libraries(embedded_frontend PUBLIC app_desktop)

add_executable(plivet src/main.cpp)
target_link_libraries(plivet PRIVATE embedded_frontend platform_linux platform_linux_loader)

configure_file(cmake/com.brenholt.plivet.desktop.in com.brenholt.plivet.desktop @ONLY)
install(TARGETS plivet)
install(FILES ${CMAKE_BINARY_DIR}/com.brenholt.plivet.desktop DESTINATION share/applications)
install(FILES ${frontend}/public/plivet.svg DESTINATION share/icons/hicolor/scalable/apps RENAME com.brenholt.plivet.svg)

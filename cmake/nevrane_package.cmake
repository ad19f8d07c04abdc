# What `cmake --install` puts in place: the four libraries (with the internal ones they are built
# from), their public headers, the CMake package `nevrane` with namespaced targets and a version
# file, and pkg-config files. Inside this build the same nevrane:: names are aliases, so the
# examples link identically here and against an installed package.
include(CMakePackageConfigHelpers)

# "resources and store" as one name for users.
add_library(nevrane_retained INTERFACE)
target_link_libraries(nevrane_retained INTERFACE nevrane_retained_store nevrane_retained_resources)

set(nevrane_package_targets
    nevrane_runtime nevrane_retained_resources nevrane_retained_store nevrane_retained nevrane_host
    nevrane_canvas_text nevrane_canvas)
foreach(target IN LISTS nevrane_package_targets)
  string(REGEX REPLACE "^nevrane_" "" export_name ${target})
  set_target_properties(${target} PROPERTIES EXPORT_NAME ${export_name})
  add_library(nevrane::${export_name} ALIAS ${target})
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "SHARED_LIBRARY")
    # 0.x releases may break the interface between minor versions, so the soname carries both.
    set_target_properties(${target} PROPERTIES
      VERSION ${PROJECT_VERSION}
      SOVERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR})
  endif()
endforeach()

install(TARGETS ${nevrane_package_targets}
  EXPORT nevrane-targets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

# Only the public header folders are installed; private headers stay beside their sources.
foreach(dir runtime retained/resources retained/store host canvas)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/${dir}/include/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
endforeach()

set(nevrane_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/nevrane)
if(BUILD_SHARED_LIBS)
  set(NEVRANE_PACKAGE_SHARED TRUE)
else()
  set(NEVRANE_PACKAGE_SHARED FALSE)
endif()
install(EXPORT nevrane-targets NAMESPACE nevrane:: DESTINATION ${nevrane_cmake_dir})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/nevrane-config.cmake.in
  ${PROJECT_BINARY_DIR}/package/nevrane-config.cmake
  INSTALL_DESTINATION ${nevrane_cmake_dir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/package/nevrane-config-version.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/package/nevrane-config.cmake
              ${PROJECT_BINARY_DIR}/package/nevrane-config-version.cmake
        DESTINATION ${nevrane_cmake_dir})

# pkg-config: one file per library and nevrane.pc for all four. With static libraries a user's
# link line needs the system libraries too, so they are plain requirements then.
if(BUILD_SHARED_LIBS)
  set(nevrane_pc_threads_field "Libs.private")
else()
  set(nevrane_pc_threads_field "Libs")
endif()
if(WIN32)
  set(nevrane_pc_canvas_system "")
  set(nevrane_pc_canvas_libs "-lopengl32 -lgdi32 -luser32 -lshell32 -limm32 -lwtsapi32 -lwindowscodecs -lole32 -lusp10")
else()
  # The window system's libraries (X11, GLX, D-Bus) are opened at run time; the text library
  # calls OpenGL itself.
  set(nevrane_pc_canvas_system "opengl freetype2 fontconfig harfbuzz fribidi libpng libjpeg")
  set(nevrane_pc_canvas_libs "")
  foreach(library IN LISTS CMAKE_DL_LIBS)
    string(APPEND nevrane_pc_canvas_libs " -l${library}")
  endforeach()
endif()

# nevrane_pkg_config(<file> <description> <requires> <libs> <extra lines>)
function(nevrane_pkg_config file description requires libs extra)
  # Relative to the file itself, so that the installed tree can move.
  file(RELATIVE_PATH up /root/${CMAKE_INSTALL_LIBDIR}/pkgconfig /root)
  string(REGEX REPLACE "/$" "" up "${up}")
  set(text "prefix=\${pcfiledir}/${up}\n")
  string(APPEND text "exec_prefix=\${prefix}\n")
  string(APPEND text "libdir=\${prefix}/${CMAKE_INSTALL_LIBDIR}\n")
  string(APPEND text "includedir=\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}\n\n")
  string(APPEND text "Name: ${file}\nDescription: ${description}\nVersion: ${PROJECT_VERSION}\n")
  if(requires)
    string(APPEND text "Requires: ${requires}\n")
  endif()
  if(libs)
    string(STRIP "${libs}" libs)
    string(APPEND text "Libs: -L\${libdir} ${libs}\n")
  endif()
  string(APPEND text "Cflags: -I\${includedir}\n${extra}")
  file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/package/${file}.pc CONTENT "${text}")
  install(FILES ${PROJECT_BINARY_DIR}/package/${file}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endfunction()

nevrane_pkg_config(nevrane-runtime
  "Message formatting, runtime errors and small components of the nevrane runtime (C++20)"
  "" "-lnevrane_runtime" "${nevrane_pc_threads_field}: -pthread\n")
nevrane_pkg_config(nevrane-retained
  "The nevrane retained resource store (C++20)"
  "nevrane-runtime" "-lnevrane_retained_store -lnevrane_retained_resources" "")
nevrane_pkg_config(nevrane-host
  "The nevrane native UI host provider (C++20)"
  "nevrane-runtime" "-lnevrane_host" "")
set(canvas_requires "nevrane-runtime")
set(canvas_extra "")
if(nevrane_pc_canvas_system AND BUILD_SHARED_LIBS)
  set(canvas_extra "Requires.private: ${nevrane_pc_canvas_system}\n")
elseif(nevrane_pc_canvas_system)
  string(APPEND canvas_requires " ${nevrane_pc_canvas_system}")
endif()
nevrane_pkg_config(nevrane-canvas
  "The nevrane canvas: a window, immediate-mode shapes and text on sRGB OpenGL, polled input (C++20)"
  "${canvas_requires}" "-lnevrane_canvas -lnevrane_canvas_text ${nevrane_pc_canvas_libs}" "${canvas_extra}")
nevrane_pkg_config(nevrane
  "The nevrane runtime: canvas, retained resource store, native UI host provider (C++20)"
  "nevrane-canvas nevrane-retained nevrane-host nevrane-runtime" "" "")

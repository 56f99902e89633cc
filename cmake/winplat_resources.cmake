# winplat_add_resources(<target> <script.rc> [INCLUDE_DIRS <dirs...>] [DEPENDS <files...>])
#
# Compiles a Windows resource script with winplat-rc at build time and links the
# resources into <target>: the generated source registers them with the platform
# before WinMain runs. #include and icon files are looked up in the script's own
# folder, then in INCLUDE_DIRS, then in the platform's include folder (windows.h).
# The files the script reads are tracked, so changing any of them recompiles it.
# DEPENDS names generated files (an icon made at build time) that must exist first.
function(winplat_add_resources target script)
  cmake_parse_arguments(ARG "" "" "INCLUDE_DIRS;DEPENDS" ${ARGN})
  get_filename_component(script_path "${script}" ABSOLUTE)
  get_filename_component(script_dir "${script_path}" DIRECTORY)
  get_filename_component(script_name "${script_path}" NAME_WE)
  set(output "${CMAKE_CURRENT_BINARY_DIR}/${target}_${script_name}_resources.cpp")
  set(include_args -I "${script_dir}")
  foreach(dir IN LISTS ARG_INCLUDE_DIRS)
    get_filename_component(dir "${dir}" ABSOLUTE)
    list(APPEND include_args -I "${dir}")
  endforeach()
  list(APPEND include_args -I "${CMAKE_SOURCE_DIR}/platform/include")
  add_custom_command(
    OUTPUT "${output}"
    COMMAND winplat-rc ${include_args} --depfile "${output}.d" -o "${output}" "${script_path}"
    DEPENDS winplat-rc "${script_path}" ${ARG_DEPENDS}
    DEPFILE "${output}.d"
    COMMENT "Compiling resource script ${script}"
    VERBATIM)
  target_sources(${target} PRIVATE "${output}")
endfunction()

# winplat_draw_icon(<drawing.txt> <icon.ico>)
#
# Makes an icon file from a text drawing with winplat-ico at build time. Pass the
# icon to winplat_add_resources with DEPENDS (and its folder in INCLUDE_DIRS).
function(winplat_draw_icon drawing icon)
  get_filename_component(drawing_path "${drawing}" ABSOLUTE)
  get_filename_component(icon_path "${icon}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_BINARY_DIR}")
  add_custom_command(
    OUTPUT "${icon_path}"
    COMMAND winplat-ico "${drawing_path}" "${icon_path}"
    DEPENDS winplat-ico "${drawing_path}"
    COMMENT "Drawing icon ${icon}"
    VERBATIM)
endfunction()

# What every folder builds with: the warnings, one include folder per
# library, the shared precompiled headers and tirzelya_add_library().

# Every target of ours links this for its warnings.
add_library(tirzelya_warnings INTERFACE)
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(tirzelya_warnings INTERFACE -Wall -Wextra -Wpedantic)
elseif(MSVC)
    target_compile_options(tirzelya_warnings INTERFACE /W4)
endif()

# tirzelya_include_folder(<target> <folder>)
# Gives <target>, and whatever links it, an include folder of its own in the
# build tree that holds only a link to <folder> under the folder's name. So
# "storage/x.h" is found by the storage library and the targets above it, and
# a header of a folder that is not linked is not found at all.
function(tirzelya_include_folder target folder)
    get_filename_component(name ${folder} NAME)
    set(include_dir ${PROJECT_BINARY_DIR}/include/${name})
    file(MAKE_DIRECTORY ${include_dir})
    file(CREATE_LINK ${folder} ${include_dir}/${name} SYMBOLIC)
    target_include_directories(${target} PUBLIC ${include_dir})
endfunction()

# Precompiled headers, each compiled once and reused by every target whose
# compile flags and macros match (the warnings too: -Wpedantic changes a
# macro): the C++ library and QtGui for the layers below the
# windows, Qt Widgets for the windows and the programs. The tests have their
# own, with GoogleTest (tests/CMakeLists.txt). Only headers that change with
# the compiler: none of ours.
set(tirzelya_core_headers
    <algorithm> <array> <chrono> <cstdint> <filesystem> <functional> <map> <memory> <optional>
    <set> <string> <string_view> <vector>
    <QByteArray> <QImage> <QPainter> <QString>)
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/precompiled_headers.cpp CONTENT "")
add_library(tirzelya_pch_core OBJECT ${PROJECT_BINARY_DIR}/precompiled_headers.cpp)
target_link_libraries(tirzelya_pch_core PRIVATE Qt6::Core Qt6::Gui tirzelya_warnings)
target_precompile_headers(tirzelya_pch_core PRIVATE ${tirzelya_core_headers})

add_library(tirzelya_pch_widgets OBJECT ${PROJECT_BINARY_DIR}/precompiled_headers.cpp)
target_link_libraries(tirzelya_pch_widgets PRIVATE Qt6::Widgets Qt6::Charts tirzelya_warnings)
target_precompile_headers(tirzelya_pch_widgets PRIVATE ${tirzelya_core_headers}
    <QAction> <QApplication> <QDialog> <QKeyEvent> <QLabel> <QLineEdit> <QPushButton> <QTimer> <QWidget>)

# tirzelya_add_library(<folder> [WIDGETS] [MOC] <sources...>)
# The library tirzelya_<folder> from the sources of the calling folder, which
# include their own headers and those of the libraries they link as
# "<folder>/x.h". WIDGETS: a layer of windows, linking Qt Widgets; the others
# link QtCore and QtGui only. MOC: it declares QObject classes.
function(tirzelya_add_library folder)
    cmake_parse_arguments(PARSE_ARGV 1 arg "WIDGETS;MOC" "" "")
    set(target tirzelya_${folder})
    add_library(${target} STATIC ${arg_UNPARSED_ARGUMENTS})
    tirzelya_include_folder(${target} ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${target} PRIVATE tirzelya_warnings)
    if(arg_WIDGETS)
        target_link_libraries(${target} PUBLIC Qt6::Widgets)
        target_precompile_headers(${target} REUSE_FROM tirzelya_pch_widgets)
    else()
        target_link_libraries(${target} PUBLIC Qt6::Core Qt6::Gui)
        target_precompile_headers(${target} REUSE_FROM tirzelya_pch_core)
    endif()
    set_target_properties(${target} PROPERTIES AUTOMOC ${arg_MOC})
endfunction()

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
# macro, and each Qt module defines its own): the C++ library and QtCore for
# the layers that need nothing more, QtGui for the drawing, Qt Widgets for
# the windows and the programs. The tests have their own, with GoogleTest
# (tests/CMakeLists.txt). Only headers that change with the compiler: none
# of ours.
set(tirzelya_core_headers
    <algorithm> <array> <chrono> <cstdint> <filesystem> <functional> <map> <memory> <optional>
    <set> <string> <string_view> <vector>
    <QByteArray> <QString>)
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/precompiled_headers.cpp CONTENT "")
add_library(tirzelya_pch_core OBJECT ${PROJECT_BINARY_DIR}/precompiled_headers.cpp)
target_link_libraries(tirzelya_pch_core PRIVATE Qt6::Core tirzelya_warnings)
target_precompile_headers(tirzelya_pch_core PRIVATE ${tirzelya_core_headers})

add_library(tirzelya_pch_gui OBJECT ${PROJECT_BINARY_DIR}/precompiled_headers.cpp)
target_link_libraries(tirzelya_pch_gui PRIVATE Qt6::Gui tirzelya_warnings)
target_precompile_headers(tirzelya_pch_gui PRIVATE ${tirzelya_core_headers} <QColor> <QFont> <QImage> <QPainter>)

add_library(tirzelya_pch_widgets OBJECT ${PROJECT_BINARY_DIR}/precompiled_headers.cpp)
target_link_libraries(tirzelya_pch_widgets PRIVATE Qt6::Widgets Qt6::Charts tirzelya_warnings)
target_precompile_headers(tirzelya_pch_widgets PRIVATE ${tirzelya_core_headers} <QImage> <QPainter>
    <QAction> <QApplication> <QDialog> <QKeyEvent> <QLabel> <QLineEdit> <QPushButton> <QTimer> <QWidget>)

# tirzelya_use_qt(<target> CORE|GUI|WIDGETS)
# Links the one Qt module the target's code uses (with what it builds on),
# and reuses the precompiled headers made for it.
function(tirzelya_use_qt target module)
    set(library_CORE Qt6::Core)
    set(library_GUI Qt6::Gui)
    set(library_WIDGETS Qt6::Widgets)
    if(NOT DEFINED library_${module})
        message(FATAL_ERROR "tirzelya_use_qt: ${module} is none of CORE, GUI, WIDGETS")
    endif()
    string(TOLOWER ${module} pch)
    target_link_libraries(${target} PUBLIC ${library_${module}})
    target_precompile_headers(${target} REUSE_FROM tirzelya_pch_${pch})
endfunction()

# tirzelya_add_library(<folder> [GUI|WIDGETS] [MOC] <sources...>)
# The library tirzelya_<folder> from the sources of the calling folder, which
# include their own headers and those of the libraries they link as
# "<folder>/x.h". It links QtCore only unless it says GUI (QtGui: images,
# painting, fonts) or WIDGETS (a layer of windows). MOC: it declares QObject
# classes.
function(tirzelya_add_library folder)
    cmake_parse_arguments(PARSE_ARGV 1 arg "GUI;WIDGETS;MOC" "" "")
    set(target tirzelya_${folder})
    add_library(${target} STATIC ${arg_UNPARSED_ARGUMENTS})
    tirzelya_include_folder(${target} ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${target} PRIVATE tirzelya_warnings)
    if(arg_WIDGETS)
        tirzelya_use_qt(${target} WIDGETS)
    elseif(arg_GUI)
        tirzelya_use_qt(${target} GUI)
    else()
        tirzelya_use_qt(${target} CORE)
    endif()
    set_target_properties(${target} PROPERTIES AUTOMOC ${arg_MOC})
endfunction()

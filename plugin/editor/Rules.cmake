# The editor's pure rules: layout, geometry, curves, formatting, hit tests and menu rows,
# free of components and of the processor. Each layer's rules are a library of their own
# that links only the DSP library and JUCE's core and graphics, so that their tests run
# without a window and without the plug-in. The components (Editor.cmake) call them.
set(kelm_rules_dir ${CMAKE_CURRENT_LIST_DIR})

function(kelm_add_rules_library target)
    add_library(${target} STATIC ${ARGN})
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR}/plugin)
    target_link_libraries(${target} PUBLIC KelmDsp KelmJuceGraphics PRIVATE kelm_rules_warnings)
endfunction()

add_library(kelm_rules_warnings INTERFACE)
target_compile_options(kelm_rules_warnings INTERFACE -Wall -Wextra -Wshadow -Wconversion -Wno-sign-conversion
    -Wnon-virtual-dtor -Woverloaded-virtual)

kelm_add_rules_library(KelmLookRules
    ${kelm_rules_dir}/look/LookRules.cpp)

kelm_add_rules_library(KelmWidgetRules
    ${kelm_rules_dir}/widgets/WidgetRules.cpp
    ${kelm_rules_dir}/widgets/DialogPlacement.cpp)

kelm_add_rules_library(KelmPanelRules
    ${kelm_rules_dir}/panel/GraphGeometry.cpp
    ${kelm_rules_dir}/panel/ResponseCurves.cpp
    ${kelm_rules_dir}/panel/GraphEditing.cpp
    ${kelm_rules_dir}/panel/PanelControls.cpp
    ${kelm_rules_dir}/panel/ValueEntry.cpp)

kelm_add_rules_library(KelmTopbarRules
    ${kelm_rules_dir}/topbar/TopBarRules.cpp)

# The editor: window, preferences, look-and-feel, top panel, EQ panel and their widgets.
# The plug-in and every program that builds the editor add this list to their sources.
list(APPEND KELM_EDITOR_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/KelmSlider.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DoubleClickTextButton.cpp
    ${CMAKE_CURRENT_LIST_DIR}/widgets/WidgetRules.cpp
    ${CMAKE_CURRENT_LIST_DIR}/widgets/MenuRows.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EditorPrefs.cpp)
list(APPEND KELM_EDITOR_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/KelmLookAndFeel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UnifontButtons.cpp
    ${CMAKE_CURRENT_LIST_DIR}/widgets/LookRules.cpp)
list(APPEND KELM_EDITOR_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/TopPanel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TopPanelSaveAs.cpp)
list(APPEND KELM_EDITOR_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/PluginEditor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OutFilterRow.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OutFilterRowPaint.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OutFilterRowSpectrum.cpp)
list(APPEND KELM_EDITOR_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/panel/GraphGeometry.cpp
    ${CMAKE_CURRENT_LIST_DIR}/panel/ResponseCurves.cpp
    ${CMAKE_CURRENT_LIST_DIR}/panel/SpectrumView.cpp)
list(APPEND KELM_EDITOR_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/panel/GraphEditing.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DragAwareTooltipWindow.cpp)
list(APPEND KELM_EDITOR_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/OutFilterRowMouse.cpp)
list(APPEND KELM_EDITOR_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/TopPanelMenus.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TopPanelPresetActions.cpp)

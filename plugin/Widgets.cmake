# The EQ panel's slider and double-click button, with the pure rules behind them. The
# plug-in and the widget tests add this list to their sources.
list(APPEND KELM_WIDGET_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/KelmSlider.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DoubleClickTextButton.cpp
    ${CMAKE_CURRENT_LIST_DIR}/widgets/WidgetRules.cpp)

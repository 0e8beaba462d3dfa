# Lays out the application folder: the home page file and an empty favorites
# file only when absent (they hold the user's own choices once saved), the
# credits and the help file always.
file(MAKE_DIRECTORY ${APP_DIR}/HomePage ${APP_DIR}/Credits ${APP_DIR}/Favorites)
if(NOT EXISTS ${APP_DIR}/HomePage/HomePage.ini)
  file(COPY ${SRC_DIR}/HomePage/HomePage.ini DESTINATION ${APP_DIR}/HomePage)
endif()
if(NOT EXISTS ${APP_DIR}/Favorites/Favorites.ini)
  file(TOUCH ${APP_DIR}/Favorites/Favorites.ini)
endif()
file(COPY ${SRC_DIR}/Credits/credits.ini DESTINATION ${APP_DIR}/Credits)
file(COPY_FILE ${HELP_CHM} ${APP_DIR}/Help.chm ONLY_IF_DIFFERENT)

# Lays out the application folder: the home page file only when absent (it
# holds the user's own choice once saved), the credits and the help file
# always, an empty Favorites folder.
file(MAKE_DIRECTORY ${APP_DIR}/HomePage ${APP_DIR}/Credits ${APP_DIR}/Favorites)
if(NOT EXISTS ${APP_DIR}/HomePage/HomePage.ini)
  file(COPY ${SRC_DIR}/HomePage/HomePage.ini DESTINATION ${APP_DIR}/HomePage)
endif()
file(COPY ${SRC_DIR}/Credits/credits.ini DESTINATION ${APP_DIR}/Credits)
file(COPY_FILE ${HELP_CHM} ${APP_DIR}/Help.chm ONLY_IF_DIFFERENT)

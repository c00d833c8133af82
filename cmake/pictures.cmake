# The program's pictures are drawn here as SVG and turned into PNG (Qt), BMP and ICO (Win32) at
# build time. Bitmaps have a colour table and a background of RGB 192,192,192, which Windows
# shows in the button face colour (LR_LOADMAP3DCOLORS maps colour-table entries only).
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
# ImageMagick's own convert, ahead of any other program of that name on the PATH.
find_program(MAGICK_CONVERT convert PATHS /usr/bin NO_DEFAULT_PATH)
find_program(MAGICK_CONVERT convert REQUIRED)

set(SMETKO_PICTURES_DIR ${CMAKE_BINARY_DIR}/pictures)
file(MAKE_DIRECTORY ${SMETKO_PICTURES_DIR})

# smetko_picture(SVG NAME WIDTH HEIGHT) -> ${SMETKO_PICTURES_DIR}/NAME.png and .bmp
function(smetko_picture svg name width height)
    set(png ${SMETKO_PICTURES_DIR}/${name}.png)
    set(bmp ${SMETKO_PICTURES_DIR}/${name}.bmp)
    add_custom_command(OUTPUT ${png} ${bmp}
        COMMAND ${RSVG_CONVERT} -w ${width} -h ${height} -o ${png} ${svg}
        COMMAND ${MAGICK_CONVERT} ${png} -background "#C0C0C0" -alpha remove -alpha off +dither -colors 255 -type Palette BMP3:${bmp}
        DEPENDS ${svg} VERBATIM)
    set_property(GLOBAL APPEND PROPERTY SMETKO_PICTURE_FILES ${png} ${bmp})
endfunction()

# smetko_icon(SVG NAME) -> NAME.ico with 16, 32 and 48 pixel images, and NAME.png at 32 pixels
function(smetko_icon svg name)
    set(ico ${SMETKO_PICTURES_DIR}/${name}.ico)
    set(sizes 16 32 48)
    set(pngs "")
    set(commands "")
    foreach(size ${sizes})
        set(png ${SMETKO_PICTURES_DIR}/${name}-${size}.png)
        list(APPEND pngs ${png})
        list(APPEND commands COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${svg})
    endforeach()
    add_custom_command(OUTPUT ${ico} ${SMETKO_PICTURES_DIR}/${name}.png
        ${commands}
        COMMAND ${MAGICK_CONVERT} ${pngs} ${ico}
        COMMAND ${CMAKE_COMMAND} -E copy ${SMETKO_PICTURES_DIR}/${name}-32.png ${SMETKO_PICTURES_DIR}/${name}.png
        DEPENDS ${svg} VERBATIM)
    set_property(GLOBAL APPEND PROPERTY SMETKO_PICTURE_FILES ${ico} ${SMETKO_PICTURES_DIR}/${name}.png)
endfunction()

set(pictures ${CMAKE_SOURCE_DIR}/src/app/pictures)
smetko_icon(${pictures}/broom.svg program)
smetko_icon(${pictures}/broom-sparkle.svg blink)
smetko_picture(${pictures}/broom.svg about-icon 34 34)
smetko_picture(${pictures}/weblink.svg weblink 79 19)
smetko_picture(${pictures}/splash.svg splash 100 102)
smetko_picture(${pictures}/about.svg about 111 42)
smetko_picture(${pictures}/folder.svg folder 15 15)
get_property(SMETKO_PICTURE_FILES GLOBAL PROPERTY SMETKO_PICTURE_FILES)
add_custom_target(smetko_pictures DEPENDS ${SMETKO_PICTURE_FILES})

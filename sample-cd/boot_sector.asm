; The boot sector of the sample CD's boot images: it says which image it is
; on the screen and on the first serial port, then stops the machine. In an
; emulator with a debug-exit device at port 0xF4 the emulator ends too.
;
; The line itself is not here: the build writes each image's own text over
; the placeholder at `text` (a zero ends it), up to the boot signature.
;
;   nasm -f bin -o boot_sector.bin boot_sector.asm

bits 16
org 0x7C00

com1        equ 0x3F8
debug_exit  equ 0xF4

start:
    cli
    xor ax, ax
    mov ds, ax
    mov es, ax
    mov ss, ax
    mov sp, 0x7C00
    sti
    cld

    ; COM1 at 9600 baud, 8 data bits, no parity, one stop bit.
    mov dx, com1 + 1        ; no interrupts
    xor al, al
    out dx, al
    mov dx, com1 + 3        ; divisor latch on
    mov al, 0x80
    out dx, al
    mov dx, com1            ; 115200 / 12
    mov al, 12
    out dx, al
    mov dx, com1 + 1
    xor al, al
    out dx, al
    mov dx, com1 + 3        ; 8N1, latch off
    mov al, 0x03
    out dx, al

    mov si, text
.next:
    lodsb
    test al, al
    jz .end
    call put
    jmp .next
.end:
    mov al, 13
    call put
    mov al, 10
    call put

    ; Wait until the last byte has left the serial port before stopping.
    mov dx, com1 + 5
.drain:
    in al, dx
    test al, 0x40
    jz .drain

    mov al, 0x10            ; the emulator ends with status (0x10 << 1) | 1
    out debug_exit, al
.halt:
    cli
    hlt
    jmp .halt

; Puts al on the screen through the BIOS and on COM1 once it can take it.
put:
    push ax
    mov ah, 0x0E
    mov bx, 0x0007
    int 0x10
    mov dx, com1 + 5
.wait:
    in al, dx
    test al, 0x20
    jz .wait
    pop ax
    mov dx, com1
    out dx, al
    ret

text:
    db "@IMAGE-TEXT@", 0
    times 510 - ($ - $$) db 0
    dw 0xAA55

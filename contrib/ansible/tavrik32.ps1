# Ansible local fact for Windows hosts: the processor as tavrik32.exe
# reports it, the JSON report without the clock (tavrik32.exe /J /C;
# tavrik32.schema.json describes it). The setup module of ansible.windows
# runs every .ps1 of its fact_path and returns this one as the top-level
# fact ansible_tavrik32 (not under ansible_local). cpu-inventory.yml
# installs it and sets the line below to its tavrik32_win_program.
$tavrik32 = 'C:\Program Files\tavrik32\tavrik32.exe'
# The report is UTF-8; read it so where the session has a console encoding
# to set (a name string may hold a character beyond ASCII).
try { [Console]::OutputEncoding = [System.Text.Encoding]::UTF8 } catch { }
(& $tavrik32 /J /C) -join "`n" | ConvertFrom-Json

// SPDX-License-Identifier: MIT
/* Starts and ends: what any static program costs before it does anything. */
int main(void)
{
    return 0;
}
